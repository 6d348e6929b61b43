// The explicit instantiations of the group and ring templates over Integer that
// the library's dll.cpp held (see instances.cpp). A separate object, so that
// only programs that use Integer arithmetic link it.
#define CRYPTOPP_MANUALLY_INSTANTIATE_TEMPLATES
#include "config.h"
#include "modarith.h"

// Explicit template instantiations for the static Crypto++ library, standing in for
// the library's own dll.cpp. That file instantiates the templates of every
// algorithm in one object, so any program that needs one cipher mode links
// elliptic curves, DSA, RSA and more. This object instantiates only the templates
// declared in the headers below: secure blocks, algorithm parameters, the stream
// cipher and block modes, and the filters.
#define CRYPTOPP_MANUALLY_INSTANTIATE_TEMPLATES
#include "config.h"
#include "secblock.h"
#include "algparam.h"
#include "strciphr.h"
#include "modes.h"
#include "filters.h"

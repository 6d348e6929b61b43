// The resource list "res.xml": the fonts a skin uses, the pictures to load
// up front and the default attributes of each control class. This is the
// parsed form only; CResourceManager turns it into fonts and pictures.
#ifndef TRELLUNE_TOOLKIT_RESOURCE_LIST_H_
#define TRELLUNE_TOOLKIT_RESOURCE_LIST_H_

#include <map>
#include <string>
#include <vector>

namespace toolkit {

struct FontSpec {
  int id = -1;
  std::wstring face;    // family name, e.g. "Microsoft YaHei"
  int size = 12;        // character height in pixels
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool is_default = false;
};

struct ResourceList {
  std::vector<FontSpec> fonts;
  std::vector<std::wstring> images;  // files to load up front
  // Control class ("Button", "Label", ...) to its attribute list, applied
  // before the element's own attributes.
  std::map<std::wstring, std::wstring> defaults;
};

// Parses |xml| (UTF-8). Elements: <Font id name size bold italic underline
// default/>, <Image file/>, <Default name value/>, all directly under the
// root; other elements are ignored. A font without id or face is skipped.
// Returns false when |xml| is not well-formed XML.
bool ParseResourceList(const std::string& xml, ResourceList* list);

}  // namespace toolkit

#endif  // TRELLUNE_TOOLKIT_RESOURCE_LIST_H_

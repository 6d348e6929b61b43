/*
 * Parses the resource list XML with pugixml into a ResourceList. Each direct child of the root is
 * dispatched by its tag name, and its attribute text is converted from UTF-8 to a wide string
 * before it is checked or stored. Entries are appended to what the list already holds, and a later
 * Default with the same name overwrites an earlier one.
 */
#include "toolkit/resource_list.h"

#include <pugixml.hpp>

#include "engine/util/text_encoding.h"
#include "toolkit/attribute_parser.h"

namespace toolkit {

namespace {

std::wstring Wide(const char* utf8) { return Utf8ToWide(utf8); }

void ReadFont(const pugi::xml_node& node, ResourceList* list) {
  FontSpec font;
  font.face = Wide(node.attribute("name").value());
  // A font whose id ParseInt rejects, or whose face is empty, is dropped whole. The size keeps its
  // default of 12 unless it parses as a positive number.
  if (!ParseInt(Wide(node.attribute("id").value()), &font.id) || font.face.empty()) return;
  int size;
  if (ParseInt(Wide(node.attribute("size").value()), &size) && size > 0) font.size = size;
  font.bold = ParseBool(Wide(node.attribute("bold").value()));
  font.italic = ParseBool(Wide(node.attribute("italic").value()));
  font.underline = ParseBool(Wide(node.attribute("underline").value()));
  font.is_default = ParseBool(Wide(node.attribute("default").value()));
  list->fonts.push_back(font);
}

}  // namespace

bool ParseResourceList(const std::string& xml, ResourceList* list) {
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8))
    return false;
  for (pugi::xml_node node : doc.document_element().children()) {
    std::string tag = node.name();
    if (tag == "Font") {
      ReadFont(node, list);
    } else if (tag == "Image") {
      std::wstring file = Wide(node.attribute("file").value());
      if (!file.empty()) list->images.push_back(file);
    } else if (tag == "Default") {
      std::wstring name = Wide(node.attribute("name").value());
      if (!name.empty()) list->defaults[name] = Wide(node.attribute("value").value());
    }
  }
  return true;
}

}  // namespace toolkit

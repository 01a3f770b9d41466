/*
 * Changing a role overwrites any custom size and font with the role's defaults.
 */
#include "Velmora/TextLayer/TextItem.h"

namespace velmora {

void TextItem::setRole(TextRole newRole) {
    role = newRole;
    relSize = newRole.defaultRelSize();
    font = newRole.defaultFont();
}

}  // namespace velmora

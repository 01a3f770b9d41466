#include "Velmora/TextLayer/TextItem.h"

void TextItem::setRole(TextRole newRole)
{
    role = newRole;
    relSize = newRole.defaultRelSize();
    font = newRole.defaultFont();
}

/*
 * Converts a slot's bytes to a QString by its encoding; anything but Utf8 is read as Windows-1252.
 */
#include "ui/main_window/slot_text.h"

#include "ui/windows1252_text.h"

namespace orvex::ui {

QString SlotText(const DisplaySlot& slot)
{
    switch (slot.encoding) {
    case TextEncoding::Utf8:
        return QString::fromUtf8(slot.text.data(), static_cast<qsizetype>(slot.text.size()));
    case TextEncoding::Windows1252:
        break;
    }
    return FromWindows1252(slot.text);
}

} // namespace orvex::ui

// The implementation modules of the controls:
//   ZuVireo.Controls.impl          IconLabel, PaddedRectangle, ColorImage, TumblerView and
//                                  the singleton Color;
//   ZuVireo.Controls.Verdant.impl  the items of the Verdant style's documents.
// Both register themselves when a document first imports them.
#pragma once

#include <zobject.h>
#include <zvariant.h>

namespace ZVireoControlsImpl {
// Registers both modules now (idempotent).
void registerTypes();
}  // namespace ZVireoControlsImpl

// `Color` of ZuVireo.Controls.impl: colour helpers for documents.
class ZVireoColorHelper : public ZObject {
    Z_OBJECT
public:
    explicit ZVireoColorHelper(ZObject *parent = nullptr) : ZObject(parent) {}
    // The colour with its alpha replaced by `opacity` (clamped to 0..1), whatever its
    // own alpha was. A value that is not a colour, or an opacity that is not a
    // number, gives a warning and the invalid colour.
    ZVariant transparent(const ZVariant &color, const ZVariant &opacity);
};

// The text-input items of ZuVireo.Controls.Verdant.impl: the cursor, the container
// (the background of text fields, text areas, spin boxes and combo boxes) and the
// floating placeholder text.
#pragma once

#include "zvireowatch.h"

#include <zvireoanimation.h>
#include <zvireotext.h>

#include <zcolor.h>

#include <memory>

// `CursorDelegate`: the text cursor of the text input it is created for (its parent
// item), 2 wide (the input gives it its place and height), shown while the input's
// `cursorVisible` is true, in the accent colour of the input's style object.
class ZVireoVerdantCursorDelegate : public ZVireoItem {
    Z_OBJECT
public:
    enum Signal : int { ColorChanged };
    ZVIREO_SIGNALS
    explicit ZVireoVerdantCursorDelegate(ZVireoItem *parent = nullptr);
    ~ZVireoVerdantCursorDelegate() override;
    ZColor color() const { return m_color; }

protected:
    void itemChange(ItemChange change, ZVireoItem *item) override;

private:
    void followInput();
    void update();
    ZVireoWatch m_inputWatch;
    ZVireoWatch m_styleWatch;
    ZColor m_color;
};

// `VerdantTextContainer`: draws the filled shape in `fillColor` when `filled`, else an
// outline, in `focusedOutlineColor` while `controlHasActiveFocus`, else in
// `outlineColor` (`currentOutlineColor`). An outlined container leaves a gap in its
// top edge for the floating placeholder while `placeholderHasText` and the control
// has active focus or text: `placeholderTextWidth` wide, starting at
// `horizontalPadding` (AlignLeft, AlignJustify), ending `horizontalPadding` before the
// right edge (AlignRight) or centred (AlignHCenter), by `placeholderTextHAlign`.
// `gapX` and `gapWidth` give the gap (width 0: none). No implicit size of its own.
class ZVireoVerdantTextContainer : public ZVireoItem {
    Z_OBJECT
public:
    enum Signal : int {
        FilledChanged,
        FillColorChanged,
        OutlineColorChanged,
        FocusedOutlineColorChanged,
        ControlHasActiveFocusChanged,
        ControlHasTextChanged,
        PlaceholderHasTextChanged,
        PlaceholderTextWidthChanged,
        PlaceholderTextHAlignChanged,
        HorizontalPaddingChanged,
        CurrentOutlineColorChanged,
        GapChanged,
    };
    ZVIREO_SIGNALS
    explicit ZVireoVerdantTextContainer(ZVireoItem *parent = nullptr) : ZVireoItem(parent) {}

    bool filled() const { return m_filled; }
    void setFilled(bool on);
    ZColor fillColor() const { return m_fillColor; }
    void setFillColor(const ZColor &c);
    ZColor outlineColor() const { return m_outlineColor; }
    void setOutlineColor(const ZColor &c);
    ZColor focusedOutlineColor() const { return m_focusedOutlineColor; }
    void setFocusedOutlineColor(const ZColor &c);
    bool controlHasActiveFocus() const { return m_focus; }
    void setControlHasActiveFocus(bool on);
    bool controlHasText() const { return m_hasText; }
    void setControlHasText(bool on);
    bool placeholderHasText() const { return m_placeholderHasText; }
    void setPlaceholderHasText(bool on);
    double placeholderTextWidth() const { return m_placeholderTextWidth; }
    void setPlaceholderTextWidth(double w);
    int placeholderTextHAlign() const { return m_hAlign; }
    void setPlaceholderTextHAlign(int a);
    double horizontalPadding() const { return m_horizontalPadding; }
    void setHorizontalPadding(double p);

    ZColor currentOutlineColor() const { return m_focus ? m_focusedOutlineColor : m_outlineColor; }
    double gapX() const { return m_gapX; }
    double gapWidth() const { return m_gapWidth; }

protected:
    void geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry) override;

private:
    void updateGap();
    template <class T>
    void assign(T &field, const T &value, Signal signal);

    bool m_filled = false;
    ZColor m_fillColor = ZColor::fromRgba(0xFFE7E0EC);
    ZColor m_outlineColor = ZColor::fromRgba(0x60000000);
    ZColor m_focusedOutlineColor = ZColor::fromRgba(0xFF000000);
    bool m_focus = false, m_hasText = false, m_placeholderHasText = false;
    double m_placeholderTextWidth = 0;
    int m_hAlign = 0x1;  // Text.AlignLeft
    double m_horizontalPadding = 0;
    double m_gapX = 0, m_gapWidth = 0;
};

// `FloatingPlaceholderText`: a Text that rests inside the field while the control has
// neither active focus nor text and floats, shrunk to `floatingScale` (0.75), to the
// container's top when it has either: just inside the filled container at
// `verticalPadding` when `filled`, centred on the top outline otherwise. It scales
// about its top left corner and moves between the two places over 150 ms (OutCubic)
// on the animation clock; changes before the item is complete take effect at once.
//
// `largestHeight` is its height at full size: one line of its font plus its top and
// bottom paddings, also for an empty text. The container's top and height are those
// of a VerdantTextContainer beside it (a sibling item), else 0 and `controlHeight`.
// At rest it is centred in the container, or in the top `controlImplicitBackgroundHeight`
// of a container taller than that (a text area of several lines).
class ZVireoVerdantPlaceholderText : public ZVireoText {
    Z_OBJECT
public:
    enum Signal : int {
        FilledChanged,
        VerticalPaddingChanged,
        ControlHasActiveFocusChanged,
        ControlHasTextChanged,
        ControlImplicitBackgroundHeightChanged,
        ControlHeightChanged,
        LargestHeightChanged,
        FloatingChanged,
    };
    ZVIREO_SIGNALS
    static constexpr double kFloatingScale = 0.75;
    static constexpr double kDuration = 150;

    explicit ZVireoVerdantPlaceholderText(ZVireoItem *parent = nullptr);
    ~ZVireoVerdantPlaceholderText() override;

    bool filled() const { return m_filled; }
    void setFilled(bool on);
    double verticalPadding() const { return m_verticalPadding; }
    void setVerticalPadding(double p);
    bool controlHasActiveFocus() const { return m_focus; }
    void setControlHasActiveFocus(bool on);
    bool controlHasText() const { return m_hasText; }
    void setControlHasText(bool on);
    double controlImplicitBackgroundHeight() const { return m_backgroundHeight; }
    void setControlImplicitBackgroundHeight(double h);
    double controlHeight() const { return m_controlHeight; }
    void setControlHeight(double h);
    double largestHeight() const { return m_largestHeight; }
    // Whether it floats (or is on its way there).
    bool floating() const { return m_focus || m_hasText; }

    void componentComplete() override;

protected:
    void relayout() override;
    void itemChange(ItemChange change, ZVireoItem *item) override;

private:
    // The place and scale for a state (true: floating).
    double targetY(bool floating, double scale) const;
    // Moves to the place for the current state: animated when `animate`.
    void place(bool animate);
    void findContainer();

    bool m_filled = false;
    double m_verticalPadding = 0;
    bool m_focus = false, m_hasText = false;
    double m_backgroundHeight = 0, m_controlHeight = 0;
    double m_largestHeight = 0;
    bool m_wasFloating = false;
    ZVireoWatch m_parentWatch;
    ZVireoWatch m_containerWatch;
    std::shared_ptr<ZVireoAnimationRun> m_run;
};

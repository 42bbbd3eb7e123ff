// Scroll bars and scroll indicators: T.ScrollBar, T.ScrollIndicator and their
// attached forms (`ScrollBar.vertical`, `ScrollIndicator.horizontal`, ...) on a
// flickable or a scroll view.
//
// Both show `size` (the visible fraction of the content; 1 or more when it fits) at
// `position` (the fraction scrolled), along `orientation` (Zu.Horizontal 1 or
// Zu.Vertical 2, default vertical). The content item (the handle) is laid out inside
// the paddings at `visualPosition` × the available length, `visualSize` × the
// available length long, across the whole available thickness; `visualSize` is
// `size` raised to `minimumSize` (clamped to 0..1) and at most 1, `visualPosition`
// the position scaled so that the enlarged handle still ends at the end, and for a
// mirrored horizontal bar seen from the right. `active` is true while the attached
// flickable moves and, for an interactive scroll bar, while it is hovered or pressed;
// it is a plain property that documents may bind, and the template's own changes of
// it leave such a binding in place. Every setter announces only real changes.
//
// An attached bar or indicator set on a flickable (or on a scroll view: its
// flickable) gets its orientation from the slot it was set in and follows the
// flickable's visible area; moving an interactive bar scrolls the flickable. On a
// plain flickable, a bar or indicator without a parent item is put on the flickable
// at its right (bottom) edge, across its height (width), where it does not bind
// that geometry itself; in a scroll view the document places the bars.
#pragma once

#include "zvireocontrol.h"

#include <vector>

class ZVireoFlickable;

class ZVireoScrollIndicator : public ZVireoControl {
    Z_OBJECT
public:
    enum Signal : int {
        SizeChanged,
        PositionChanged,
        ActiveChanged,
        OrientationChanged,
        HorizontalChanged,
        VerticalChanged,
        MinimumSizeChanged,
        VisualSizeChanged,
        VisualPositionChanged,
    };
    ZVIREO_SIGNALS
    enum Orientation { Horizontal = 1, Vertical = 2 };

    explicit ZVireoScrollIndicator(ZVireoItem *parent = nullptr);

    double size() const { return m_size; }
    void setSize(double s);
    double position() const { return m_position; }
    void setPosition(double p);
    bool isActive() const { return m_active; }
    void setActive(bool on);
    int orientation() const { return m_orientation; }
    bool setOrientation(int o);
    bool isHorizontal() const { return m_orientation == Horizontal; }
    bool isVertical() const { return m_orientation == Vertical; }
    double minimumSize() const { return m_minimumSize; }
    void setMinimumSize(double s);
    double visualSize() const;
    double visualPosition() const;

    // The flickable moves (set by the attached object).
    void setContentMoving(bool on);

protected:
    void resizeContent() override;
    void mirrorChange() override;
    // What makes the control active besides the content moving (a bar: hover, press).
    virtual bool activeByInput() const { return false; }
    void updateActive();
    void visualChanged(double oldSize, double oldPosition);

private:
    double m_size = 0, m_position = 0, m_minimumSize = 0;
    bool m_active = false, m_contentMoving = false;
    int m_orientation = Vertical;
};

// `T.ScrollBar`: an interactive scroll indicator. A press on the handle drags it; a
// press on the track beside it moves the handle's middle to the press point. Each
// move by the user emits `moved` and scrolls the attached flickable. `policy`:
// AsNeeded (default), AlwaysOff, AlwaysOn (the documents decide what they show);
// `interactive` (default true); `stepSize` for increase() and decrease() (0: a tenth).
class ZVireoScrollBar : public ZVireoScrollIndicator {
    Z_OBJECT
public:
    enum Signal : int { PressedChanged, InteractiveChanged, PolicyChanged, StepSizeChanged, Moved };
    ZVIREO_SIGNALS
    enum Policy { AsNeeded = 0, AlwaysOff = 1, AlwaysOn = 2 };

    explicit ZVireoScrollBar(ZVireoItem *parent = nullptr);
    bool isPressed() const { return m_pressed; }
    bool isInteractive() const { return m_interactive; }
    void setInteractive(bool on);
    int policy() const { return m_policy; }
    bool setPolicy(int p);
    double stepSize() const { return m_stepSize; }
    void setStepSize(double s);
    void increase();
    void decrease();

protected:
    bool activeByInput() const override;
    void hoverChange() override;
    void mousePressEvent(ZVireoPointerEvent *event) override;
    void mouseMoveEvent(ZVireoPointerEvent *event) override;
    void mouseReleaseEvent(ZVireoPointerEvent *event) override;
    void mouseUngrabEvent() override;

private:
    void setPressed(bool on);
    double along(const ZVireoPoint &p) const;
    void moveTo(double position);
    bool m_pressed = false, m_interactive = true;
    int m_policy = AsNeeded;
    double m_stepSize = 0;
    double m_pressAlong = 0, m_pressPosition = 0;
};

// The attachment of bars or indicators to a flickable (shared by the two attached
// types below).
class ZVireoScrollAttachment {
public:
    ZVireoScrollAttachment(ZObject *owner, ZObject *carrier);
    ~ZVireoScrollAttachment();
    ZVireoScrollIndicator *get(int orientation) const;
    // Returns whether the slot changed.
    bool set(int orientation, ZVireoScrollIndicator *bar);

private:
    struct Slot {
        ZPointer<ZVireoScrollIndicator> bar;
        std::vector<ZConnection> connections;
        ZVireoPlacement placement;
    };
    ZVireoFlickable *flickable() const;
    void rehook();
    void hook(int orientation);
    void sync(int orientation);
    void place(int orientation);
    ZObject *m_owner;
    ZObject *m_carrier;
    Slot m_slots[2];  // [0] horizontal, [1] vertical
    ZPointer<ZVireoFlickable> m_flickable;
    std::vector<ZConnection> m_carrierConnections, m_flickableConnections;
};

// The attached `ScrollBar` object of a flickable or scroll view.
class ZVireoScrollBarAttached : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { HorizontalChanged, VerticalChanged };
    ZVIREO_SIGNALS
    explicit ZVireoScrollBarAttached(ZObject *carrier);
    static ZObject *create(ZObject *carrier);
    ZVireoScrollBar *horizontal() const;
    void setHorizontal(ZVireoScrollBar *bar);
    ZVireoScrollBar *vertical() const;
    void setVertical(ZVireoScrollBar *bar);

private:
    ZVireoScrollAttachment m_attachment;
};

// The attached `ScrollIndicator` object of a flickable or scroll view.
class ZVireoScrollIndicatorAttached : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { HorizontalChanged, VerticalChanged };
    ZVIREO_SIGNALS
    explicit ZVireoScrollIndicatorAttached(ZObject *carrier);
    static ZObject *create(ZObject *carrier);
    ZVireoScrollIndicator *horizontal() const;
    void setHorizontal(ZVireoScrollIndicator *indicator);
    ZVireoScrollIndicator *vertical() const;
    void setVertical(ZVireoScrollIndicator *indicator);

private:
    ZVireoScrollAttachment m_attachment;
};

// The value control templates `T.Slider`, `T.RangeSlider` (two nodes `first` and
// `second`) and `T.Dial`.
//
// A value lies in `from`..`to` (either order; `value` is held in the range once the
// control is complete). `position` is its fraction of the range, `visualPosition` the
// fraction as laid out: 1 - position for a vertical control (from at the bottom) and
// for a mirrored horizontal one. The handle item is the document's; the template only
// parents it and reports its implicit size.
//
// Input: a press on the control takes the pointer; moving it sets the value live from
// the pointer's place along the available area (the handle's centre follows the
// pointer); the release sets it a last time. `snapMode`: NoSnap keeps the pointer's
// value, SnapAlways snaps every change to whole steps from `from`, SnapOnRelease
// snaps once on release. Arrow keys step by `stepSize`, or by a tenth of the range
// when the step is 0; a mirrored horizontal control swaps left and right. Page Up and
// Page Down move by a tenth of the range (a whole number of steps, at least one, when
// there is a step), Home and End go to `from` and `to`; a range slider moves the node
// whose handle has the focus. Every interactive change emits `moved`.
//
// `from`, `to`, `value` and `stepSize` refuse NaN with a ZML warning and keep their
// value; a `value` outside the range is held in it.
#pragma once

#include <zvireocontrol.h>

namespace ZVireoSliderSnap {
enum SnapMode { NoSnap, SnapAlways, SnapOnRelease };
}

// What the three templates share: the range, the step and the snap mode.
class ZVireoValueControl : public ZVireoControl {
    Z_OBJECT
public:
    enum Signal : int { FromChanged, ToChanged, StepSizeChanged, SnapModeChanged, PressedChanged, LiveChanged, Moved };
    ZVIREO_SIGNALS
    using SnapMode = ZVireoSliderSnap::SnapMode;

    explicit ZVireoValueControl(ZVireoItem *parent = nullptr);

    double from() const { return m_from; }
    bool setFrom(double v);
    double to() const { return m_to; }
    bool setTo(double v);
    double stepSize() const { return m_stepSize; }
    bool setStepSize(double v);
    SnapMode snapMode() const { return m_snapMode; }
    bool setSnapMode(SnapMode m);
    bool isPressed() const { return m_pressed; }
    bool live() const { return m_live; }
    void setLive(bool on);

    // The step keys and increase()/decrease() use.
    double effectiveStep() const;
    // The step of Page Up and Page Down.
    double pageStep() const;

protected:
    void setPressed(bool on);
    virtual void rangeChanged() {}
    void emitMoved() { zvNotify(this, Moved); }

private:
    double m_from = 0, m_to = 1, m_stepSize = 0;
    SnapMode m_snapMode = ZVireoSliderSnap::NoSnap;
    bool m_pressed = false, m_live = true;
};

struct ZVireoSingleValueInput;

class ZVireoSlider : public ZVireoValueControl {
    Z_OBJECT
public:
    enum Signal : int {
        ValueChanged,
        PositionChanged,
        VisualPositionChanged,
        OrientationChanged,
        HandleChanged,
        ImplicitHandleWidthChanged,
        ImplicitHandleHeightChanged,
    };
    ZVIREO_SIGNALS
    enum Orientation { Horizontal = 1, Vertical = 2 };
    enum SnapMode { NoSnap = ZVireoSliderSnap::NoSnap, SnapAlways, SnapOnRelease };

    explicit ZVireoSlider(ZVireoItem *parent = nullptr);
    ~ZVireoSlider() override;

    double value() const { return m_value; }
    bool setValue(double v);
    double position() const { return m_position; }
    double visualPosition() const;
    Orientation orientation() const { return m_orientation; }
    bool setOrientation(Orientation o);
    bool isHorizontal() const { return m_orientation == Horizontal; }
    bool isVertical() const { return m_orientation == Vertical; }
    ZVireoItem *handle() const { return m_handle.data(); }
    void setHandle(ZVireoItem *item);
    double implicitHandleWidth() const { return m_implicitHandleWidth; }
    double implicitHandleHeight() const { return m_implicitHandleHeight; }

    void increase();
    void decrease();
    // The value at a position of the range.
    double valueAt(double position) const;

    void componentComplete() override;

protected:
    void rangeChanged() override;
    void mirrorChange() override;
    void mousePressEvent(ZVireoPointerEvent *event) override;
    void mouseMoveEvent(ZVireoPointerEvent *event) override;
    void mouseReleaseEvent(ZVireoPointerEvent *event) override;
    void mouseUngrabEvent() override;
    void keyPressEvent(ZVireoKeyEvent *event) override;

private:
    friend struct ZVireoSingleValueInput;
    // The position under a point (the handle's centre there), 0..1 of the range.
    double positionAt(const ZVireoPoint &p) const;
    void setPosition(double p);
    void moveTo(double pos, bool release);
    void updateImplicitHandle();

    double m_value = 0, m_position = 0;
    Orientation m_orientation = Horizontal;
    ZPointer<ZVireoItem> m_handle;
    std::vector<ZConnection> m_handleConnections;
    double m_implicitHandleWidth = 0, m_implicitHandleHeight = 0;
    double m_visualPosition = 0;
};

class ZVireoRangeSlider;

// `first` and `second` of a range slider: one value and one handle each.
class ZVireoRangeSliderNode : public ZObject {
    Z_OBJECT
public:
    enum Signal : int {
        ValueChanged,
        PositionChanged,
        VisualPositionChanged,
        HandleChanged,
        PressedChanged,
        HoveredChanged,
        ImplicitHandleWidthChanged,
        ImplicitHandleHeightChanged,
        Moved,
    };
    ZVIREO_SIGNALS
    ZVireoRangeSliderNode(ZVireoRangeSlider *slider, bool first);
    ~ZVireoRangeSliderNode() override;

    double value() const { return m_value; }
    bool setValue(double v);
    double position() const { return m_position; }
    double visualPosition() const { return m_visualPosition; }
    ZVireoItem *handle() const { return m_handle.data(); }
    void setHandle(ZVireoItem *item);
    bool isPressed() const { return m_pressed; }
    bool isHovered() const { return m_hovered; }
    double implicitHandleWidth() const { return m_implicitHandleWidth; }
    double implicitHandleHeight() const { return m_implicitHandleHeight; }
    void increase();
    void decrease();

private:
    friend class ZVireoRangeSlider;
    void store(double v);  // the value as the slider allows it
    void updatePositions();
    void setPressed(bool on);
    void setHovered(bool on);
    void updateImplicitHandle();

    ZVireoRangeSlider *m_slider;
    bool m_first;
    double m_value, m_position = 0, m_visualPosition = 0;
    ZPointer<ZVireoItem> m_handle;
    std::vector<ZConnection> m_handleConnections;
    bool m_pressed = false, m_hovered = false;
    double m_implicitHandleWidth = 0, m_implicitHandleHeight = 0;
};

class ZVireoRangeSlider : public ZVireoValueControl {
    Z_OBJECT
public:
    enum Signal : int { OrientationChanged };
    ZVIREO_SIGNALS
    enum Orientation { Horizontal = 1, Vertical = 2 };

    explicit ZVireoRangeSlider(ZVireoItem *parent = nullptr);
    ZVireoRangeSliderNode *first() const { return m_first; }
    ZVireoRangeSliderNode *second() const { return m_second; }
    Orientation orientation() const { return m_orientation; }
    bool setOrientation(Orientation o);
    bool isHorizontal() const { return m_orientation == Horizontal; }
    bool isVertical() const { return m_orientation == Vertical; }
    // Sets both values at once (first held at or below second).
    void setValues(double firstValue, double secondValue);
    double valueAt(double position) const;

    void componentComplete() override;

protected:
    void rangeChanged() override;
    void mirrorChange() override;
    void mousePressEvent(ZVireoPointerEvent *event) override;
    void mouseMoveEvent(ZVireoPointerEvent *event) override;
    void mouseReleaseEvent(ZVireoPointerEvent *event) override;
    void mouseUngrabEvent() override;
    void hoverMoveEvent(ZVireoPointerEvent *event) override;
    void hoverLeaveEvent(ZVireoPointerEvent *event) override;
    void keyPressEvent(ZVireoKeyEvent *event) override;

private:
    friend class ZVireoRangeSliderNode;
    double positionAt(const ZVireoPoint &p, const ZVireoRangeSliderNode *node) const;
    ZVireoRangeSliderNode *nodeAt(const ZVireoPoint &p) const;
    void moveNode(ZVireoRangeSliderNode *node, double pos, bool release);

    ZVireoRangeSliderNode *m_first;
    ZVireoRangeSliderNode *m_second;
    ZVireoRangeSliderNode *m_pressedNode = nullptr;
    Orientation m_orientation = Horizontal;
};

// `T.Dial`: the value turns a handle from `startAngle` (-140) to `endAngle` (140)
// degrees, 0 pointing up, clockwise; the pointer sets the angle about the centre.
class ZVireoDial : public ZVireoValueControl {
    Z_OBJECT
public:
    enum Signal : int { ValueChanged, PositionChanged, AngleChanged, HandleChanged, WrapChanged };
    ZVIREO_SIGNALS
    explicit ZVireoDial(ZVireoItem *parent = nullptr);
    double value() const { return m_value; }
    bool setValue(double v);
    double position() const { return m_position; }
    double angle() const;
    double startAngle() const { return -140; }
    double endAngle() const { return 140; }
    bool wrap() const { return m_wrap; }
    void setWrap(bool on);
    ZVireoItem *handle() const { return m_handle.data(); }
    void setHandle(ZVireoItem *item);
    void increase();
    void decrease();

    void componentComplete() override;

protected:
    void rangeChanged() override;
    void mousePressEvent(ZVireoPointerEvent *event) override;
    void mouseMoveEvent(ZVireoPointerEvent *event) override;
    void mouseReleaseEvent(ZVireoPointerEvent *event) override;
    void mouseUngrabEvent() override;
    void keyPressEvent(ZVireoKeyEvent *event) override;

private:
    friend struct ZVireoSingleValueInput;
    double positionAt(const ZVireoPoint &p) const;
    void setPosition(double p);
    void moveTo(double pos, bool release);

    double m_value = 0, m_position = 0;
    bool m_wrap = false;
    ZPointer<ZVireoItem> m_handle;
};

// Indicators: T.BusyIndicator, T.ProgressBar, T.PageIndicator.
#pragma once

#include "zvireocontrol.h"

#include <vector>

class ZZmlComponent;

// `T.BusyIndicator`: `running` (default true) for the content item to show.
class ZVireoBusyIndicator : public ZVireoControl {
    Z_OBJECT
public:
    enum Signal : int { RunningChanged };
    ZVIREO_SIGNALS
    explicit ZVireoBusyIndicator(ZVireoItem *parent = nullptr);
    bool isRunning() const { return m_running; }
    void setRunning(bool on);

private:
    bool m_running = true;
};

// `T.ProgressBar`: `value` between `from` (0) and `to` (1); `position` is the value's
// place between them, clamped to 0..1 (0 when from equals to), `visualPosition` the
// same seen from the leading side (1 − position when mirrored); `indeterminate`.
class ZVireoProgressBar : public ZVireoControl {
    Z_OBJECT
public:
    enum Signal : int {
        FromChanged,
        ToChanged,
        ValueChanged,
        PositionChanged,
        VisualPositionChanged,
        IndeterminateChanged,
    };
    ZVIREO_SIGNALS
    explicit ZVireoProgressBar(ZVireoItem *parent = nullptr);
    double from() const { return m_from; }
    void setFrom(double v);
    double to() const { return m_to; }
    void setTo(double v);
    double value() const { return m_value; }
    void setValue(double v);
    double position() const;
    double visualPosition() const;
    bool isIndeterminate() const { return m_indeterminate; }
    void setIndeterminate(bool on);

protected:
    void mirrorChange() override;

private:
    void changed(double oldPosition, double oldVisual);
    double m_from = 0, m_to = 1, m_value = 0;
    bool m_indeterminate = false;
};

// `T.PageIndicator`: `count` dots, `currentIndex`, `delegate` (the dot component the
// document's repeater instantiates). Every instance of the delegate finds the bare
// name `pressed` in its context: true only for the dot under a press of an
// `interactive` indicator (default false), following the press as it moves over the
// dots. Releasing on a dot makes it current.
class ZVireoPageIndicator : public ZVireoControl {
    Z_OBJECT
public:
    enum Signal : int { CountChanged, CurrentIndexChanged, InteractiveChanged, DelegateChanged };
    ZVIREO_SIGNALS
    explicit ZVireoPageIndicator(ZVireoItem *parent = nullptr);
    int count() const { return m_count; }
    void setCount(int n);
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int i);
    bool isInteractive() const { return m_interactive; }
    void setInteractive(bool on);
    ZZmlComponent *delegate() const;
    void setDelegate(ZZmlComponent *c);
    // The dot instance under a point in the indicator's coordinates, or null.
    ZVireoItem *dotAt(const ZVireoPoint &p) const;

protected:
    void mousePressEvent(ZVireoPointerEvent *event) override;
    void mouseMoveEvent(ZVireoPointerEvent *event) override;
    void mouseReleaseEvent(ZVireoPointerEvent *event) override;
    void mouseUngrabEvent() override;
    void enabledChange() override;

private:
    void setPressedDot(ZVireoItem *dot);
    int m_count = 0, m_currentIndex = 0;
    bool m_interactive = false;
    ZPointer<ZZmlComponent> m_delegate;
    ZPointer<ZVireoItem> m_pressedDot;
    bool m_pressing = false;
};

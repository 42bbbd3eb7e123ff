// `T.Tumbler`: a wheel of the model's entries around the current one, shown by its
// content item (a TumblerView), and the attached `Tumbler` object of its delegates.
//
// The tumbler keeps its content view in step through the view's members (read by
// name, so any view offering them serves): the view's `currentIndex` follows the
// tumbler's and the other way round, its `wrap` is the tumbler's, and its
// `pathItemCount` is visibleItemCount + 1. A delegate's attached
// `Tumbler.displacement` is the view's displacementOf(delegate), taken again whenever
// the view announces displacementsChanged.
//
// `wrap` is true by default while the model has at least `visibleItemCount` entries;
// setting it makes it explicit, resetting follows the count again.
//
// Input: a drag turns the wheel with the pointer (one entry per availableHeight /
// visibleItemCount pixels, once the pointer moved past the drag threshold); on release
// the wheel goes on by the speed of the last 100 ms of the drag for 250 ms and settles
// on the nearest entry, over 250 ms on the animation clock (OutQuad). Up and Down step
// to the entry before and after (round the wheel while wrapping).
#pragma once

#include <zvireocontrol.h>

#include <memory>

class ZVireoAnimationRun;

class ZVireoTumblerAttached;

class ZVireoTumbler : public ZVireoControl {
    Z_OBJECT
public:
    enum Signal : int {
        ModelChanged,
        CountChanged,
        CurrentIndexChanged,
        CurrentItemChanged,
        DelegateChanged,
        VisibleItemCountChanged,
        WrapChanged,
        MovingChanged,
    };
    ZVIREO_SIGNALS
    explicit ZVireoTumbler(ZVireoItem *parent = nullptr);
    ~ZVireoTumbler() override;

    ZVariant model() const { return m_model; }
    void setModel(const ZVariant &m);
    int count() const;
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int i);
    ZVireoItem *currentItem() const;
    ZZmlComponent *delegate() const { return m_delegate.data(); }
    void setDelegate(ZZmlComponent *c);
    int visibleItemCount() const { return m_visibleItemCount; }
    void setVisibleItemCount(int n);
    bool wrap() const;
    void setWrap(bool on);
    void resetWrap();
    bool isMoving() const { return m_moving; }

    // The displacement of a delegate of the content view (0 without a view).
    double displacementOf(ZObject *delegate) const;

    void componentComplete() override;

protected:
    int fontScope() const override { return ZVireoTheme::Tumbler; }
    void contentItemChange(ZVireoItem *newItem, ZVireoItem *oldItem) override;
    void mousePressEvent(ZVireoPointerEvent *event) override;
    void mouseMoveEvent(ZVireoPointerEvent *event) override;
    void mouseReleaseEvent(ZVireoPointerEvent *event) override;
    void mouseUngrabEvent() override;
    void keyPressEvent(ZVireoKeyEvent *event) override;

private:
    friend class ZVireoTumblerAttached;
    void attach(ZVireoTumblerAttached *a);
    void detach(ZVireoTumblerAttached *a);
    void syncView();
    void updateCount();
    void updateDisplacements();
    void viewCurrentIndexChanged();
    int modelCount() const;
    // The view's offset (NaN without a view that has one) and a write of it.
    double viewOffset() const;
    void setViewOffset(double offset);
    // Pixels per entry along the wheel (0 when there is no room or nothing visible).
    double entryHeight() const;
    // Turns the wheel to `target` over the settle time.
    void settleAt(double target);
    void stopSettling();

    ZVariant m_model;
    int m_count = 0;
    int m_currentIndex = -1;
    bool m_currentIndexSet = false;
    ZPointer<ZZmlComponent> m_delegate;
    int m_visibleItemCount = 5;
    bool m_wrapSet = false, m_wrap = true;
    bool m_moving = false;
    bool m_syncing = false;
    std::vector<ZConnection> m_viewConnections;
    std::vector<ZPointer<ZVireoTumblerAttached>> m_attached;
    // The drag: where it began, whether it passed the threshold, the last moves.
    bool m_pressed = false, m_dragging = false;
    double m_pressY = 0, m_pressOffset = 0;
    struct Sample {
        double time, offset;
    };
    std::vector<Sample> m_samples;
    std::shared_ptr<ZVireoAnimationRun> m_settle;
};

// The attached `Tumbler` object of a delegate: its tumbler (found through the visual
// parents) and its signed distance from the current entry, in entries.
class ZVireoTumblerAttached : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { TumblerChanged, DisplacementChanged };
    ZVIREO_SIGNALS
    explicit ZVireoTumblerAttached(ZObject *carrier);
    ~ZVireoTumblerAttached() override;
    static ZObject *create(ZObject *carrier);
    ZVireoTumbler *tumbler() const { return m_tumbler.data(); }
    double displacement() const { return m_displacement; }
    // Recomputes the displacement from the tumbler's view.
    void update();

private:
    friend class ZVireoTumbler;
    void findTumbler();
    ZObject *m_carrier;
    ZPointer<ZVireoTumbler> m_tumbler;
    double m_displacement = 0;
    std::vector<ZConnection> m_parentConnections;
};

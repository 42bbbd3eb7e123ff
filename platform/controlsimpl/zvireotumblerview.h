// ZVireoTumblerView (`TumblerView` of ZuVireo.Controls.impl): the content view of a
// tumbler. It shows the model's entries along `path`, each through a delegate (with
// `index`, `modelData` and `model` as a view gives them) made as its child. Only the
// entries that lie on the path have a delegate: one is made when its entry comes onto
// the path and destroyed when it leaves, so a turn of the wheel costs what is in view,
// whatever the size of the model.
//
// `offset` is the entry at the middle of the path (fractional while the wheel
// moves); `currentIndex` is that entry rounded, -1 while there are no entries. An
// entry's displacement is its index less the offset, taken the shortest way round
// (within (-count/2, count/2]) while `wrap` is on; entry i sits at the fraction
// 0.5 + displacement / pathItemCount of the path (pathItemCount -1: the count), its
// centre on that point; an entry for which that falls outside the path has no
// delegate (itemAt gives null). Each delegate
// is as wide as the view and as high as the view's declared `delegateHeight` when the
// view has one (a finite number above 0), else its own implicit height.
#pragma once

#include <zvireoflickable.h>
#include <zvireomodels.h>

class ZVireoTumblerView : public ZVireoItem {
    Z_OBJECT
public:
    enum Signal : int {
        ModelChanged,
        DelegateChanged,
        PathChanged,
        CountChanged,
        CurrentIndexChanged,
        OffsetChanged,
        WrapChanged,
        PathItemCountChanged,
        DisplacementsChanged,
    };
    ZVIREO_SIGNALS
    explicit ZVireoTumblerView(ZVireoItem *parent = nullptr);
    ~ZVireoTumblerView() override;

    ZVariant model() const { return m_adaptor.model(); }
    void setModel(const ZVariant &m);
    // No model: no entries (a binding whose source has no model yet).
    void resetModel();
    ZZmlComponent *delegate() const { return m_adaptor.delegate(); }
    void setDelegate(ZZmlComponent *c);
    ZVireoPath *path() const { return m_path.data(); }
    void setPath(ZVireoPath *p);
    int count() const { return m_count; }
    int currentIndex() const;
    void setCurrentIndex(int index);
    double offset() const { return m_offset; }
    bool setOffset(double offset);
    bool wrap() const { return m_wrap; }
    void setWrap(bool on);
    int pathItemCount() const { return m_pathItemCount; }
    void setPathItemCount(int n);

    ZObject *itemAt(int index) const;
    // The signed distance of a delegate from the middle entry, in entries (NaN for an
    // object that is not one of the view's delegates).
    double displacementOf(ZObject *item) const;
    double displacement(int index) const;

    void componentComplete() override;

protected:
    void geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry) override;

private:
    struct Entry {
        int index;
        ZPointer<ZVireoItem> item;
    };
    void regenerate();
    void clearItems();
    void layout();
    void layoutOnce();
    ZVireoItem *makeItem(int index);
    void releaseItem(ZVireoItem *item);
    // Brings the offset into range for the current count and wrap.
    double normalised(double offset) const;
    void applyOffset(double offset);

    ZVireoModelAdaptor m_adaptor;
    // The delegates of the entries on the path, in no particular order.
    std::vector<Entry> m_items;
    int m_count = 0;
    ZPointer<ZVireoPath> m_path;
    ZConnection m_pathConnection;
    ZConnection m_delegateHeightConnection;
    int m_wanted = 0;  // the index asked for, kept while there are no entries
    double m_offset = 0;
    bool m_wrap = true;
    int m_pathItemCount = -1;
    bool m_regenerating = false;
    bool m_layingOut = false, m_layoutAgain = false;
};

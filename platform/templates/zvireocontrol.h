// ZVireoControl: the base of the control templates (`T.Control`).
//
// A control is an item with two managed children, its `background` and its
// `contentItem`, and the geometry rules the style documents build on:
//
//  - Paddings. `padding` is the base; `horizontalPadding` and `verticalPadding`
//    follow it unless set; `leftPadding`/`rightPadding` follow `horizontalPadding`
//    and `topPadding`/`bottomPadding` follow `verticalPadding` unless set. Resetting
//    a member (writing undefined) makes it follow again. Every member announces its
//    own change, also when it changed only because the member it follows did.
//  - Insets (`topInset`, ...; default 0) frame the background.
//  - `availableWidth` = width − leftPadding − rightPadding (never below 0), the same
//    for the height.
//  - The content item is placed at (leftPadding, topPadding) and sized
//    availableWidth × availableHeight; the background at (leftInset, topInset),
//    sized to the control less the insets. Each of the four geometry members is set
//    only while the item neither binds it nor was given it by anyone else
//    (ZVireoPlacement).
//  - `implicitContentWidth`/`Height` are the content item's implicit size,
//    `implicitBackgroundWidth`/`Height` the background's (0 without one). The
//    control's own implicit size is the document's (the style documents bind it).
//  - `font`: the control's own font once set, else the theme font of its scope
//    (fontScope(): ZVireoTheme::System here, the control family in subclasses).
//  - `mirrored`: right to left, through the attached `LayoutMirroring` object of
//    the control or of an ancestor with `childrenInherit`.
//  - `hovered` while the pointer is over the control (with `hoverEnabled`, default
//    true); `visualFocus` while it has active focus given by the keyboard (Tab,
//    Backtab or a shortcut).
//
// Subclasses hook in through the virtual functions in the protected section; every
// one of them calls the base first unless it replaces the base's rule.
#pragma once

#include <zvireoitem.h>
#include <zvireotheme.h>

#include <zfont.h>

#include <vector>

class ZVireoLayoutMirroringAttached;

// Places an item that a template manages (a background, a content item, a handle),
// but only in those geometry members (x, y, width, height) that the item does not
// bind or get from anyone else. A member counts as the item's own when a document
// binding drives it, when it held a value before the template first wrote it (x or y
// not 0, width or height set), or when its value differs from what the template
// last wrote there (somebody wrote it since). The record is per item: reset() when
// another item takes its place.
class ZVireoPlacement {
public:
    enum Member { X, Y, Width, Height };

    void reset();
    // Places all four members; returns whether the item was touched.
    void place(ZVireoItem *item, const ZVireoRect &r);
    // One member.
    void placeMember(ZVireoItem *item, Member m, double value);
    // Whether the item sets member m itself (so the template leaves it alone).
    bool isOwnedByItem(ZVireoItem *item, Member m) const;

private:
    ZPointer<ZVireoItem> m_item;
    bool m_wrote[4] = {false, false, false, false};
    bool m_external[4] = {false, false, false, false};
    double m_value[4] = {0, 0, 0, 0};
};

class ZVireoControl : public ZVireoItem {
    Z_OBJECT
public:
    enum Signal : int {
        FontChanged,
        PaddingChanged,
        TopPaddingChanged,
        LeftPaddingChanged,
        RightPaddingChanged,
        BottomPaddingChanged,
        HorizontalPaddingChanged,
        VerticalPaddingChanged,
        SpacingChanged,
        TopInsetChanged,
        LeftInsetChanged,
        RightInsetChanged,
        BottomInsetChanged,
        AvailableWidthChanged,
        AvailableHeightChanged,
        ImplicitContentWidthChanged,
        ImplicitContentHeightChanged,
        ImplicitBackgroundWidthChanged,
        ImplicitBackgroundHeightChanged,
        ContentItemChanged,
        BackgroundChanged,
        MirroredChanged,
        HoveredChanged,
        HoverEnabledChanged,
        VisualFocusChanged,
        FocusPolicyChanged,
        FocusReasonChanged,
    };
    ZVIREO_SIGNALS

    // `focusPolicy` values (bit 1: Tab, bit 2: click).
    enum FocusPolicy { NoFocus = 0, TabFocus = 1, ClickFocus = 2, StrongFocus = 11, WheelFocus = 15 };

    explicit ZVireoControl(ZVireoItem *parent = nullptr);
    ~ZVireoControl() override;

    // -- font
    ZFont font() const;
    void setFont(const ZFont &f);
    void resetFont();
    bool isFontSet() const { return m_fontSet; }

    // -- paddings
    double padding() const { return m_padding; }
    void setPadding(double p);
    void resetPadding();
    double horizontalPadding() const { return m_hPadding.set ? m_hPadding.value : m_padding; }
    void setHorizontalPadding(double p);
    void resetHorizontalPadding();
    double verticalPadding() const { return m_vPadding.set ? m_vPadding.value : m_padding; }
    void setVerticalPadding(double p);
    void resetVerticalPadding();
    double topPadding() const { return m_top.set ? m_top.value : verticalPadding(); }
    void setTopPadding(double p);
    void resetTopPadding();
    double leftPadding() const { return m_left.set ? m_left.value : horizontalPadding(); }
    void setLeftPadding(double p);
    void resetLeftPadding();
    double rightPadding() const { return m_right.set ? m_right.value : horizontalPadding(); }
    void setRightPadding(double p);
    void resetRightPadding();
    double bottomPadding() const { return m_bottom.set ? m_bottom.value : verticalPadding(); }
    void setBottomPadding(double p);
    void resetBottomPadding();

    double spacing() const { return m_spacing; }
    void setSpacing(double s);
    void resetSpacing();

    // -- insets
    double topInset() const { return m_topInset; }
    void setTopInset(double v);
    void resetTopInset() { setTopInset(0); }
    double leftInset() const { return m_leftInset; }
    void setLeftInset(double v);
    void resetLeftInset() { setLeftInset(0); }
    double rightInset() const { return m_rightInset; }
    void setRightInset(double v);
    void resetRightInset() { setRightInset(0); }
    double bottomInset() const { return m_bottomInset; }
    void setBottomInset(double v);
    void resetBottomInset() { setBottomInset(0); }

    double availableWidth() const { return m_availableWidth; }
    double availableHeight() const { return m_availableHeight; }

    // -- managed items
    ZVireoItem *contentItem() const { return m_contentItem.data(); }
    void setContentItem(ZVireoItem *item);
    ZVireoItem *background() const { return m_background.data(); }
    void setBackground(ZVireoItem *item);
    double implicitContentWidth() const { return m_implicitContentWidth; }
    double implicitContentHeight() const { return m_implicitContentHeight; }
    double implicitBackgroundWidth() const { return m_implicitBackgroundWidth; }
    double implicitBackgroundHeight() const { return m_implicitBackgroundHeight; }

    // -- state
    bool isMirrored() const { return m_mirrored; }
    bool isHovered() const { return m_hovered; }
    bool hoverEnabled() const { return m_hoverEnabled; }
    void setHoverEnabled(bool on);
    void resetHoverEnabled() { setHoverEnabled(true); }
    bool hasVisualFocus() const { return m_visualFocus; }
    int focusPolicy() const { return m_focusPolicy; }
    void setFocusPolicy(int policy);
    int focusReasonValue() const { return focusReason(); }

    // Recomputes `mirrored` for the controls in an item's subtree (the attached
    // LayoutMirroring objects call it when they change).
    static void updateMirroredInSubtree(ZVireoItem *root);

    void componentComplete() override;

protected:
    // The theme scope of the control's default font (a ZVireoTheme::Scope).
    virtual int fontScope() const { return ZVireoTheme::System; }
    // Lays out what the control manages; the base places the background and the
    // content item. Called after geometry, padding, inset and item changes.
    virtual void relayout();
    virtual void resizeBackground();
    virtual void resizeContent();
    // Where the content item goes (the base: inside the paddings).
    virtual ZVireoRect contentRect() const;
    // The implicit content size; the base follows the content item's implicit size.
    virtual void updateImplicitContentSize();
    void setImplicitContentSize(double w, double h);
    // Hooks after the managed items were replaced (old may be null).
    virtual void contentItemChange(ZVireoItem *newItem, ZVireoItem *oldItem);
    virtual void backgroundChange(ZVireoItem *newItem, ZVireoItem *oldItem);
    virtual void paddingChange();
    virtual void insetChange();
    virtual void mirrorChange();
    virtual void hoverChange();
    virtual void enabledChange();
    virtual void focusChange();
    virtual void fontChange();
    // Asks for relayout() (done at once once the control is complete).
    void polish();

    void geometryChange(const ZVireoRect &newGeometry, const ZVireoRect &oldGeometry) override;
    void itemChange(ItemChange change, ZVireoItem *item) override;
    void hoverEnterEvent(ZVireoPointerEvent *event) override;
    void hoverMoveEvent(ZVireoPointerEvent *event) override;
    void hoverLeaveEvent(ZVireoPointerEvent *event) override;

    void setHovered(bool on);
    void updateMirrored();
    void updateVisualFocus();

    ZVireoPlacement &contentPlacement() { return m_contentPlacement; }
    ZVireoPlacement &backgroundPlacement() { return m_backgroundPlacement; }

private:
    struct Side {
        bool set = false;
        double value = 0;
    };
    struct PaddingSnapshot {
        double h, v, t, l, r, b;
    };
    PaddingSnapshot paddings() const;
    void paddingsChanged(const PaddingSnapshot &old, bool paddingItself);
    void updateAvailableSize();
    void updateImplicitBackgroundSize();
    void watchContent(ZVireoItem *item);
    void watchBackground(ZVireoItem *item);
    void setSide(Side &side, double v);
    void resetSide(Side &side);

    bool m_fontSet = false;
    ZFont m_font;
    double m_padding = 0;
    Side m_hPadding, m_vPadding, m_top, m_left, m_right, m_bottom;
    double m_spacing = 0;
    double m_topInset = 0, m_leftInset = 0, m_rightInset = 0, m_bottomInset = 0;
    double m_availableWidth = 0, m_availableHeight = 0;
    double m_implicitContentWidth = 0, m_implicitContentHeight = 0;
    double m_implicitBackgroundWidth = 0, m_implicitBackgroundHeight = 0;
    ZPointer<ZVireoItem> m_contentItem, m_background;
    std::vector<ZConnection> m_contentConnections, m_backgroundConnections;
    ZVireoPlacement m_contentPlacement, m_backgroundPlacement;
    bool m_mirrored = false, m_hovered = false, m_hoverEnabled = true, m_visualFocus = false;
    int m_focusPolicy = NoFocus;
    bool m_layingOut = false;
};

// The attached `LayoutMirroring` object of an item: `enabled` mirrors the item's
// control layout (right to left); with `childrenInherit` the controls below it
// follow too.
class ZVireoLayoutMirroringAttached : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { EnabledChanged, ChildrenInheritChanged };
    ZVIREO_SIGNALS
    explicit ZVireoLayoutMirroringAttached(ZObject *carrier);
    static ZObject *create(ZObject *carrier);
    // The attached object of an item (null when none was made and `create` is false).
    static ZVireoLayoutMirroringAttached *of(ZObject *carrier, bool create);
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    void resetEnabled() { setEnabled(false); }
    bool childrenInherit() const { return m_childrenInherit; }
    void setChildrenInherit(bool on);

private:
    void changed();
    bool m_enabled = false, m_childrenInherit = false;
};

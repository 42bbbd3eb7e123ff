// The container templates built on a pane: T.Pane, T.Frame, T.Page, T.GroupBox,
// T.ToolBar, T.ToolSeparator and T.ScrollView.
//
// A pane holds the objects declared inside it (`contentData`, its default property):
// items become children of its content item (a plain item the pane makes, until a
// document gives another one; the children move along), other objects are kept.
// `contentWidth`/`contentHeight` are, unless set: the content item's implicit size
// when it is not 0, else the implicit size of the only content child, else 0. A pane
// takes the presses that reach it, so they do not pass through to what lies below.
#pragma once

#include "zvireocontrol.h"

#include <string>
#include <vector>

class ZVireoFlickable;

class ZVireoPane : public ZVireoControl {
    Z_OBJECT
public:
    enum Signal : int { ContentWidthChanged, ContentHeightChanged, ContentChildrenChanged };
    ZVIREO_SIGNALS
    explicit ZVireoPane(ZVireoItem *parent = nullptr);
    ~ZVireoPane() override;

    double contentWidth() const { return m_contentWidth; }
    void setContentWidth(double w);
    void resetContentWidth();
    double contentHeight() const { return m_contentHeight; }
    void setContentHeight(double h);
    void resetContentHeight();

    ZVariantList contentData() const;
    void setContentData(const ZVariantList &objects);
    // The child items of the content parent.
    ZVariantList contentChildren() const;
    // Where content children go: the content item (a scroll view: its flickable's
    // content item).
    virtual ZVireoItem *contentParent() const;

protected:
    void contentItemChange(ZVireoItem *newItem, ZVireoItem *oldItem) override;
    void mousePressEvent(ZVireoPointerEvent *event) override;
    // The content size by the pane's rule (called when what it depends on changed).
    virtual void updateContentSize();
    void watchContentParent();

private:
    void addContentObject(ZObject *o);
    bool m_contentWidthSet = false, m_contentHeightSet = false;
    double m_contentWidth = 0, m_contentHeight = 0;
    std::vector<ZPointer<ZObject>> m_contentData;
    ZPointer<ZVireoItem> m_defaultContent;
    ZPointer<ZVireoItem> m_watchedParent, m_watchedChild;
    std::vector<ZConnection> m_parentConnections, m_childConnections;
};

class ZVireoFrame : public ZVireoPane {
    Z_OBJECT
public:
    explicit ZVireoFrame(ZVireoItem *parent = nullptr);
};

// `T.Page`: a pane with a `header` above and a `footer` below the content, each
// `spacing` apart from it. Header and footer span the page's width at their own
// height (the template sets their x, y and width unless they set those themselves);
// the content item lies between them inside the paddings. A header or footer that
// is not visible (its own `visible`) takes no room and counts 0 in the implicit
// header and footer sizes.
class ZVireoPage : public ZVireoPane {
    Z_OBJECT
public:
    enum Signal : int {
        TitleChanged,
        HeaderChanged,
        FooterChanged,
        ImplicitHeaderWidthChanged,
        ImplicitHeaderHeightChanged,
        ImplicitFooterWidthChanged,
        ImplicitFooterHeightChanged,
    };
    ZVIREO_SIGNALS
    explicit ZVireoPage(ZVireoItem *parent = nullptr);
    ~ZVireoPage() override;

    std::string title() const { return m_title; }
    void setTitle(const std::string &t);
    ZVireoItem *header() const { return m_header.data(); }
    void setHeader(ZVireoItem *item);
    ZVireoItem *footer() const { return m_footer.data(); }
    void setFooter(ZVireoItem *item);
    double implicitHeaderWidth() const { return m_ihw; }
    double implicitHeaderHeight() const { return m_ihh; }
    double implicitFooterWidth() const { return m_ifw; }
    double implicitFooterHeight() const { return m_ifh; }

protected:
    ZVireoRect contentRect() const override;
    void relayout() override;
    // Hooks after the header or footer was replaced.
    virtual void headerChange(ZVireoItem *newItem, ZVireoItem *oldItem);
    virtual void footerChange(ZVireoItem *newItem, ZVireoItem *oldItem);

private:
    void setBar(ZPointer<ZVireoItem> &slot, std::vector<ZConnection> &connections, ZVireoItem *item, bool header);
    void updateImplicitBars();
    double headerSpace() const;
    double footerSpace() const;
    std::string m_title;
    ZPointer<ZVireoItem> m_header, m_footer;
    std::vector<ZConnection> m_headerConnections, m_footerConnections;
    ZVireoPlacement m_headerPlacement, m_footerPlacement;
    double m_ihw = 0, m_ihh = 0, m_ifw = 0, m_ifh = 0;
};

// `T.GroupBox`: a frame with a `title` and a `label` item showing it. The label is a
// child of the group box that the template neither moves nor sizes;
// `implicitLabelWidth`/`Height` are its implicit size (0 without a label).
class ZVireoGroupBox : public ZVireoFrame {
    Z_OBJECT
public:
    enum Signal : int { TitleChanged, LabelChanged, ImplicitLabelWidthChanged, ImplicitLabelHeightChanged };
    ZVIREO_SIGNALS
    explicit ZVireoGroupBox(ZVireoItem *parent = nullptr);
    ~ZVireoGroupBox() override;
    std::string title() const { return m_title; }
    void setTitle(const std::string &t);
    ZVireoItem *label() const { return m_label.data(); }
    void setLabel(ZVireoItem *item);
    double implicitLabelWidth() const { return m_ilw; }
    double implicitLabelHeight() const { return m_ilh; }

protected:
    int fontScope() const override { return ZVireoTheme::GroupBox; }

private:
    void updateImplicitLabelSize();
    std::string m_title;
    ZPointer<ZVireoItem> m_label;
    std::vector<ZConnection> m_labelConnections;
    double m_ilw = 0, m_ilh = 0;
};

// `T.ToolBar`: a pane in the tool bar's font; `position` Header (default) or Footer.
class ZVireoToolBar : public ZVireoPane {
    Z_OBJECT
public:
    enum Signal : int { PositionChanged };
    ZVIREO_SIGNALS
    enum Position : int { Header = 0, Footer = 1 };
    explicit ZVireoToolBar(ZVireoItem *parent = nullptr);
    Position position() const { return m_position; }
    bool setPosition(Position p);

protected:
    int fontScope() const override { return ZVireoTheme::ToolBar; }

private:
    Position m_position = Header;
};

// `T.ToolSeparator`: `orientation` (Zu.Horizontal 1 or Zu.Vertical 2, default
// vertical) and the read-only `vertical` and `horizontal`.
class ZVireoToolSeparator : public ZVireoControl {
    Z_OBJECT
public:
    enum Signal : int { OrientationChanged, VerticalChanged, HorizontalChanged };
    ZVIREO_SIGNALS
    explicit ZVireoToolSeparator(ZVireoItem *parent = nullptr);
    int orientation() const { return m_orientation; }
    bool setOrientation(int o);
    bool isVertical() const { return m_orientation == 2; }
    bool isHorizontal() const { return m_orientation == 1; }

private:
    int m_orientation = 2;
};

// `T.ScrollView`: a pane whose content item is a flickable it makes (unless a
// document gives another item); content children go into the flickable's content,
// and the flickable's content size follows the view's `contentWidth`/`Height`. The
// attached `ScrollBar.vertical`/`horizontal` of the view hook bars to that
// flickable. The view reserves no room for the bars.
class ZVireoScrollView : public ZVireoPane {
    Z_OBJECT
public:
    explicit ZVireoScrollView(ZVireoItem *parent = nullptr);
    ~ZVireoScrollView() override;
    // The flickable the view scrolls (its content item when that is a flickable).
    ZVireoFlickable *flickable() const;
    ZVireoItem *contentParent() const override;

protected:
    void contentItemChange(ZVireoItem *newItem, ZVireoItem *oldItem) override;
    void updateContentSize() override;

private:
    void syncFlickable();
    std::vector<ZConnection> m_flickableConnections;
};

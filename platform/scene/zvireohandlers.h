// Pointer handlers: objects declared inside an item that react to the pointer on
// that item without being items themselves (`HoverHandler`, `TapHandler`).
#pragma once

#include "zvireoitem.h"

class ZVireoPointerHandler : public ZObject {
    Z_OBJECT
public:
    enum Signal : int { EnabledChanged, ParentItemChanged };
    ZVIREO_SIGNALS
    explicit ZVireoPointerHandler(ZObject *parent = nullptr);
    ~ZVireoPointerHandler() override;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    // The item the handler acts on: the item it was declared in.
    ZVireoItem *parentItem() const { return m_item.data(); }
    void setParentItem(ZVireoItem *item);
    // Whether the handler takes events now (it and its item enabled).
    bool isActive() const;

    // Called by the window; positions are in the item's coordinates.
    virtual void hoverChange(bool inside, const ZVireoPointerEvent &event);
    // Returns whether the handler wants the following moves and the release.
    virtual bool press(const ZVireoPointerEvent &event);
    virtual void move(const ZVireoPointerEvent &event);
    virtual void release(const ZVireoPointerEvent &event);
    virtual void cancel();
    virtual bool wantsHover() const { return false; }

protected:
    virtual void activeChanged() {}

private:
    bool m_enabled = true;
    ZPointer<ZVireoItem> m_item;
};

// `HoverHandler`: `hovered` while the pointer is over its item.
class ZVireoHoverHandler : public ZVireoPointerHandler {
    Z_OBJECT
public:
    enum Signal : int { HoveredChanged, PointChanged };
    ZVIREO_SIGNALS
    ZVireoHoverHandler() = default;
    bool hovered() const { return m_hovered; }
    double pointX() const { return m_point.x; }
    double pointY() const { return m_point.y; }
    void hoverChange(bool inside, const ZVireoPointerEvent &event) override;
    bool wantsHover() const override { return isActive(); }

protected:
    void activeChanged() override;

private:
    bool m_hovered = false;
    ZVireoPoint m_point;
};

// `TapHandler`: `pressed` from a press on its item until the release; a release on
// the item emits `tapped`. Dragging farther than the drag threshold cancels the tap.
class ZVireoTapHandler : public ZVireoPointerHandler {
    Z_OBJECT
public:
    enum Signal : int { PressedChanged, TapCountChanged, AcceptedButtonsChanged, Tapped, Canceled };
    ZVIREO_SIGNALS
    ZVireoTapHandler() = default;
    bool pressed() const { return m_pressed; }
    int tapCount() const { return m_tapCount; }
    int acceptedButtons() const { return m_buttons; }
    void setAcceptedButtons(int b);
    bool press(const ZVireoPointerEvent &event) override;
    void move(const ZVireoPointerEvent &event) override;
    void release(const ZVireoPointerEvent &event) override;
    void cancel() override;

protected:
    void activeChanged() override;

private:
    void setPressed(bool on);
    bool m_pressed = false;
    int m_tapCount = 0;
    int m_buttons = ZVireo::LeftButton;
    ZVireoPoint m_pressPoint;
    double m_lastTapTime = -1e9;
};

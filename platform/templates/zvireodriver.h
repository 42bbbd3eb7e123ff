// ZVireoControlDriver: drives controls as a user would, for tests and the runner.
//
// It builds on the scene's driver (ZVireoSceneDriver): every action goes through the
// window's input delivery (pointer presses, moves and releases at points, hover,
// keys) or through what an application calls (a popup's open() and close()), so the
// templates react through their own input handling and no state property (`pressed`,
// `down`, `hovered`, `visualFocus`, `checked`) is written from outside, which would
// replace the documents' bindings.
//
// Controls are addressed as objects: an item is hit at its centre; a popup (which
// is not an item) through its popup item. An object that is neither gives a warning
// and the action does nothing.
#pragma once

#include <zvireoscenedriver.h>

#include <memory>
#include <string>

class ZVireoControlDriver {
public:
    // `root` is a window (an ApplicationWindow) or an item; an item outside a window
    // is shown in a window of the driver's own for as long as the driver lives.
    explicit ZVireoControlDriver(ZObject *root);
    ~ZVireoControlDriver();
    ZVireoControlDriver(const ZVireoControlDriver &) = delete;
    ZVireoControlDriver &operator=(const ZVireoControlDriver &) = delete;

    ZVireoSceneDriver &scene() { return *m_scene; }
    ZVireoWindow *window() const { return m_scene->window(); }
    // Advances the animation clock of the scene.
    void advance(double ms) { m_scene->advance(ms); }

    // The item that stands for a control on screen: the item itself, or a popup's
    // popup item; null for anything else.
    static ZVireoItem *itemOf(ZObject *control);

    // -- pointer (at the control's centre)
    void hover(ZObject *control);
    void leave();
    void press(ZObject *control);
    void release(ZObject *control);
    void click(ZObject *control);
    // Moves the held pointer to a point of the window (a drag in progress).
    void moveTo(const ZVireoPoint &windowPoint) { m_scene->moveTo(windowPoint); }
    // A point of a control in window coordinates (control coordinates in).
    static ZVireoPoint mapToWindow(ZObject *control, const ZVireoPoint &p);

    // -- keyboard
    // Moves the focus by Tab presses until the control has active focus; false when
    // the tab chain never reaches it.
    bool focusByTab(ZObject *control);
    // Gives the control active focus as a click would (no visual focus).
    void focusByPointer(ZObject *control);
    bool keyPress(int key, const std::string &text = std::string());
    bool keyRelease(int key, const std::string &text = std::string());
    bool key(int key, const std::string &text = std::string()) { return m_scene->key(key, text); }
    void type(const std::string &text) { m_scene->type(text); }

    // -- checking: clicks a checkable button until `checked` is the wanted value
    // (at most three clicks, for tristate check boxes); false when it never gets there.
    bool setChecked(ZObject *button, bool checked);

    // -- popups, as the application opens and closes them
    bool open(ZObject *popup);
    bool close(ZObject *popup);

    // -- layout direction: the control's attached LayoutMirroring (and its subtree's
    // with `childrenInherit`).
    static void setMirrored(ZObject *item, bool on, bool childrenInherit = false);

private:
    std::unique_ptr<ZVireoSceneDriver> m_scene;
};

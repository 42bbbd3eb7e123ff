// ZVireoSceneDriver: drives a scene as a user would, for tests and the runner.
//
// Everything goes through the window's input handling (pointer moves, presses and
// releases at points, keys and text) and the items' own focus requests, so the items
// react through their handlers and no state property is written from outside. Items
// are addressed by their centre. The driver also advances the animation clock of the
// scene (its engine's clock).
#pragma once

#include "zvireowindow.h"

#include <memory>
#include <string>

class ZZmlClock;

class ZVireoSceneDriver {
public:
    // `root` is a window, or an item: an item outside any window is shown in a window
    // of the driver's own (640 × 480) for as long as the driver lives.
    explicit ZVireoSceneDriver(ZObject *root);
    ~ZVireoSceneDriver();
    ZVireoSceneDriver(const ZVireoSceneDriver &) = delete;
    ZVireoSceneDriver &operator=(const ZVireoSceneDriver &) = delete;

    ZVireoWindow *window() const { return m_window.data(); }
    ZZmlClock *clock() const { return m_clock; }
    void advance(double ms);

    // The centre of an item in window coordinates.
    static ZVireoPoint centerOf(const ZVireoItem *item);

    // Pointer
    void hover(const ZVireoItem *item);
    void hoverAt(const ZVireoPoint &p);
    void leave();
    void press(const ZVireoItem *item, int button = ZVireo::LeftButton);
    void pressAt(const ZVireoPoint &p, int button = ZVireo::LeftButton);
    void release(const ZVireoItem *item, int button = ZVireo::LeftButton);
    void releaseAt(const ZVireoPoint &p, int button = ZVireo::LeftButton);
    void moveTo(const ZVireoPoint &p);
    void click(const ZVireoItem *item, int button = ZVireo::LeftButton);
    void clickAt(const ZVireoPoint &p, int button = ZVireo::LeftButton);
    // Press at `from`, move in `steps` equal steps to `to`, release there.
    void drag(const ZVireoPoint &from, const ZVireoPoint &to, int steps = 4);

    // Focus and keys
    void focus(ZVireoItem *item, int reason = ZVireo::OtherFocusReason);
    bool tab();
    bool backtab();
    // A key press and release; returns whether the press was taken.
    bool key(int key, const std::string &text = std::string(), int modifiers = ZVireo::NoModifier);
    // Types text, one key per character.
    void type(const std::string &text);

private:
    ZPointer<ZVireoWindow> m_window;
    std::unique_ptr<ZVireoWindow> m_ownWindow;
    ZPointer<ZVireoItem> m_shown;
    ZZmlClock *m_clock = nullptr;
};

// `T.ComboBox`: a current entry of a model, chosen from a pop-up list.
//
// Entries: `model` is a count, a list (of values, or of maps/objects whose member
// `textRole` names the text) or one object. `delegateModel` creates a `delegate`
// instance for each entry its view shows, with the required `model` (the entry's data: the entry itself
// when it is a map or an object, else a map with `index` and `modelData`; for a map it
// also holds the entry's text under the empty name) and `index`.
// `currentIndex` is -1 without entries; a document's model starts at 0 unless the
// document sets the index, and a model given later starts at 0;
// `currentText` is the text of the current entry, `displayText` the current text
// unless set. `highlightedIndex` is the current index while the pop-up opens, follows
// the entry under the pointer, and is -1 while it is closed.
//
// Input: a click (press and release on the combo box) opens the pop-up, or closes it
// when open; a click on a delegate makes its entry current, emits `activated` and
// closes the pop-up. Keys: Space opens and closes, Up/Down move the current entry
// (closed; emitting `activated`) or the highlighted one (open), Return/Enter takes the
// highlighted entry, Escape closes. `down` is pressed or open, unless set. An
// editable combo box follows its content item's text in `editText`; Return there
// makes the entry of that text current (find()) and emits `accepted`.
#pragma once

#include <zvireocontrol.h>
#include <zvireomodels.h>

class ZVireoPopup;
class ZVireoComboBox;
class ZVireoValidator;

// The delegate instances of a combo box's entries.
class ZVireoComboDelegateModel : public ZVireoInstanceModel {
    Z_OBJECT
public:
    explicit ZVireoComboDelegateModel(ZVireoComboBox *combo);
    ~ZVireoComboDelegateModel() override;
    int count() const override;
    ZObject *object(int index, ZVireoItem *parent) override;
    void release(ZObject *object) override;
    bool createsItems() const override { return true; }
    // Drops every instance (the delegate changed).
    void reset();
    // The entries changed: instances keep their entries, those whose data changed
    // get the new data, those past the end go.
    void refresh();
    ZObject *existing(int index) const { return m_instances.existing(index); }
    int instanceCount() const { return static_cast<int>(m_instances.size()); }

private:
    ZVireoComboBox *m_combo;
    ZVireoDelegateInstances m_instances;
};

class ZVireoComboBox : public ZVireoControl {
    Z_OBJECT
public:
    enum Signal : int {
        ModelChanged,
        CountChanged,
        CurrentIndexChanged,
        HighlightedIndexChanged,
        CurrentTextChanged,
        DisplayTextChanged,
        EditTextChanged,
        EditableChanged,
        FlatChanged,
        DownChanged,
        PressedChanged,
        TextRoleChanged,
        ValueRoleChanged,
        CurrentValueChanged,
        DelegateChanged,
        PopupChanged,
        IndicatorChanged,
        ImplicitIndicatorWidthChanged,
        ImplicitIndicatorHeightChanged,
        ValidatorChanged,
        InputMethodHintsChanged,
        SelectTextByMouseChanged,
        AcceptableInputChanged,
        Activated,
        Highlighted,
        Accepted,
    };
    ZVIREO_SIGNALS
    explicit ZVireoComboBox(ZVireoItem *parent = nullptr);
    ~ZVireoComboBox() override;

    ZVariant model() const { return m_data->model(); }
    void setModel(const ZVariant &m);
    int count() const { return m_data->count(); }
    int currentIndex() const { return m_currentIndex; }
    void setCurrentIndex(int i);
    int highlightedIndex() const { return m_highlightedIndex; }
    std::string currentText() const { return textAt(m_currentIndex); }
    std::string displayText() const { return m_displayTextSet ? m_displayText : currentText(); }
    void setDisplayText(const std::string &t);
    void resetDisplayText();
    std::string editText() const { return m_editText; }
    void setEditText(const std::string &t);
    void resetEditText() { setEditText(currentText()); }
    bool editable() const { return m_editable; }
    void setEditable(bool on);
    bool flat() const { return m_flat; }
    void setFlat(bool on);
    bool isDown() const { return m_downSet ? m_down : (m_pressed || popupVisible()); }
    void setDown(bool on);
    void resetDown();
    bool isPressed() const { return m_pressed; }
    std::string textRole() const { return m_textRole; }
    void setTextRole(const std::string &r);
    std::string valueRole() const { return m_valueRole; }
    void setValueRole(const std::string &r);
    ZVariant currentValue() const { return valueAt(m_currentIndex); }
    ZZmlComponent *delegate() const { return m_delegate.data(); }
    void setDelegate(ZZmlComponent *c);
    ZVireoComboDelegateModel *delegateModel() const { return m_delegateModel; }
    ZVireoPopup *popup() const;
    void setPopup(ZVireoPopup *p);
    ZVireoItem *indicator() const { return m_indicator.data(); }
    void setIndicator(ZVireoItem *item);
    double implicitIndicatorWidth() const { return m_implicitIndicatorWidth; }
    double implicitIndicatorHeight() const { return m_implicitIndicatorHeight; }
    ZVireoValidator *validator() const;
    void setValidator(ZVireoValidator *v);
    int inputMethodHints() const { return m_hints; }
    void setInputMethodHints(int h);
    bool selectTextByMouse() const { return m_selectTextByMouse; }
    void setSelectTextByMouse(bool on);
    bool acceptableInput() const;

    // The text of an entry ("" outside the model).
    std::string textAt(int index) const;
    ZVariant valueAt(int index) const;
    // The first entry whose text is `text` (-1: none).
    int find(const std::string &text) const;
    void incrementCurrentIndex();
    void decrementCurrentIndex();
    void selectAll();

    // The entry's data as the delegate gets it (`model`).
    ZVariant entryModel(int index) const;
    ZVariant entryData(int index) const { return m_data->modelData(index); }

    void componentComplete() override;

protected:
    int fontScope() const override { return ZVireoTheme::ComboBox; }
    void contentItemChange(ZVireoItem *newItem, ZVireoItem *oldItem) override;
    void mousePressEvent(ZVireoPointerEvent *event) override;
    void mouseMoveEvent(ZVireoPointerEvent *event) override;
    void mouseReleaseEvent(ZVireoPointerEvent *event) override;
    void mouseUngrabEvent() override;
    void keyPressEvent(ZVireoKeyEvent *event) override;

private:
    friend class ZVireoComboDelegateModel;
    bool popupVisible() const;
    void setPressed(bool on);
    void setHighlightedIndex(int i);
    // Scrolls the pop-up's list (when it is a list view) to show an entry.
    void showInList(int index, int mode);
    void togglePopup();
    void openPopup();
    void closePopup();
    void delegateClicked(int index);
    void delegateHovered(int index, bool hovered);
    void modelChanged();
    void textsMayHaveChanged();
    void downMayHaveChanged();
    void updateImplicitIndicator();
    void acceptEditText();

    ZVireoDelegateModel *m_data;  // the entries (their data; it creates no instances)
    ZVireoComboDelegateModel *m_delegateModel;
    int m_currentIndex = -1;
    bool m_currentIndexSet = false;
    int m_highlightedIndex = -1;
    std::string m_displayText, m_editText, m_textRole, m_valueRole;
    std::string m_lastCurrentText, m_lastDisplayText, m_missingRole;
    bool m_displayTextSet = false, m_editable = false, m_flat = false;
    bool m_pressed = false, m_downSet = false, m_down = false, m_lastDown = false;
    ZPointer<ZZmlComponent> m_delegate;
    ZPointer<ZObject> m_popup;
    std::vector<ZConnection> m_popupConnections, m_contentConnections, m_indicatorConnections;
    ZPointer<ZVireoItem> m_indicator;
    double m_implicitIndicatorWidth = 0, m_implicitIndicatorHeight = 0;
    ZPointer<ZObject> m_validator;
    int m_hints = 0;
    bool m_selectTextByMouse = false;
};

/*
 * Implements a control that picks one entry of a model, with a popup list and an optional edit
 * field. ZVireoDelegateModel holds the entries, and ZVireoComboDelegateModel makes list items from
 * them and reports their clicks and hovers back to the combo. While the popup is visible, keys and
 * hovering move only the highlighted index; a click or Return turns it into the current index.
 * Texts and the down state are derived values, so the setters end in textsMayHaveChanged() or
 * downMayHaveChanged(), which compare with the last announced value before they notify.
 */
#include "zvireocombobox.h"

#include <zvireoflickable.h>
#include <zvireopopup.h>
#include <zvireotext.h>

#include <zglobal.h>
#include <zmlengine.h>

#include <algorithm>

namespace {
constexpr ZClassInfoData kAnonymous[] = {{"ZML.Element", "anonymous"}};

using CB = ZVireoComboBox;
// Signals stay ahead of the methods and in the order of their enumerators, since a signal's index
// is its enumerator added to the class's method offset.
constexpr ZMetaMethodData kComboMethods[] = {
    zvSignal("modelChanged()"),
    zvSignal("countChanged()"),
    zvSignal("currentIndexChanged()"),
    zvSignal("highlightedIndexChanged()"),
    zvSignal("currentTextChanged()"),
    zvSignal("displayTextChanged()"),
    zvSignal("editTextChanged()"),
    zvSignal("editableChanged()"),
    zvSignal("flatChanged()"),
    zvSignal("downChanged()"),
    zvSignal("pressedChanged()"),
    zvSignal("textRoleChanged()"),
    zvSignal("valueRoleChanged()"),
    zvSignal("currentValueChanged()"),
    zvSignal("delegateChanged()"),
    zvSignal("popupChanged()"),
    zvSignal("indicatorChanged()"),
    zvSignal("implicitIndicatorWidthChanged()"),
    zvSignal("implicitIndicatorHeightChanged()"),
    zvSignal("validatorChanged()"),
    zvSignal("inputMethodHintsChanged()"),
    zvSignal("selectTextByMouseChanged()"),
    zvSignal("acceptableInputChanged()"),
    zvSignal("activated(int)", "index"),
    zvSignal("highlighted(int)", "index"),
    zvSignal("accepted()"),
    zvMethod<&CB::textAt>("textAt(int)", "index", "ZString"),
    zvMethod<&CB::valueAt>("valueAt(int)", "index", "ZVariant"),
    zvMethod<&CB::find>("find(ZString)", "text", "int"),
    zvMethod<&CB::incrementCurrentIndex>("incrementCurrentIndex()"),
    zvMethod<&CB::decrementCurrentIndex>("decrementCurrentIndex()"),
    zvMethod<&CB::selectAll>("selectAll()"),
};
// displayText, editText and down carry a third function that resets them. delegateModel is
// constant because the object stays the same and announces changes through its own signals.
constexpr ZMetaPropertyData kComboProperties[] = {
    zvProperty<&CB::model, &CB::setModel>("model", CB::ModelChanged),
    zvProperty<&CB::count>("count", CB::CountChanged),
    zvProperty<&CB::currentIndex, &CB::setCurrentIndex>("currentIndex", CB::CurrentIndexChanged),
    zvProperty<&CB::highlightedIndex>("highlightedIndex", CB::HighlightedIndexChanged),
    zvProperty<&CB::currentText>("currentText", CB::CurrentTextChanged),
    zvProperty<&CB::displayText, &CB::setDisplayText, &CB::resetDisplayText>("displayText", CB::DisplayTextChanged),
    zvProperty<&CB::editText, &CB::setEditText, &CB::resetEditText>("editText", CB::EditTextChanged),
    zvProperty<&CB::editable, &CB::setEditable>("editable", CB::EditableChanged),
    zvProperty<&CB::flat, &CB::setFlat>("flat", CB::FlatChanged),
    zvProperty<&CB::isDown, &CB::setDown, &CB::resetDown>("down", CB::DownChanged),
    zvProperty<&CB::isPressed>("pressed", CB::PressedChanged),
    zvProperty<&CB::textRole, &CB::setTextRole>("textRole", CB::TextRoleChanged),
    zvProperty<&CB::valueRole, &CB::setValueRole>("valueRole", CB::ValueRoleChanged),
    zvProperty<&CB::currentValue>("currentValue", CB::CurrentValueChanged),
    zvProperty<&CB::delegate, &CB::setDelegate>("delegate", CB::DelegateChanged, "ZZmlComponent*"),
    zvConstant<&CB::delegateModel>("delegateModel", "ZVireoComboDelegateModel*"),
    zvProperty<&CB::popup, &CB::setPopup>("popup", CB::PopupChanged, "ZVireoPopup*"),
    zvProperty<&CB::indicator, &CB::setIndicator>("indicator", CB::IndicatorChanged, "ZVireoItem*"),
    zvProperty<&CB::implicitIndicatorWidth>("implicitIndicatorWidth", CB::ImplicitIndicatorWidthChanged),
    zvProperty<&CB::implicitIndicatorHeight>("implicitIndicatorHeight", CB::ImplicitIndicatorHeightChanged),
    zvProperty<&CB::validator, &CB::setValidator>("validator", CB::ValidatorChanged, "ZVireoValidator*"),
    zvProperty<&CB::inputMethodHints, &CB::setInputMethodHints>("inputMethodHints", CB::InputMethodHintsChanged),
    zvProperty<&CB::selectTextByMouse, &CB::setSelectTextByMouse>("selectTextByMouse", CB::SelectTextByMouseChanged),
    zvProperty<&CB::acceptableInput>("acceptableInput", CB::AcceptableInputChanged),
};
constexpr ZClassInfoData kComboInfo[] = {{"ZML.Element", "ComboBox"}};

// A member of an entry by role name: a map's entry, an object's property.
ZVariant roleOf(const ZVariant &entry, const std::string &role)
{
    if (entry.holds<std::shared_ptr<ZVariantMap>>()) {
        const ZVariantMap m = entry.toMap();
        auto it = m.find(role);
        // An invalid variant, not an empty text, marks an absent member. textAt() relies on this
        // to go on from `text` to `display`, and textsMayHaveChanged() to give its warning.
        return it == m.end() ? ZVariant() : it->second;
    }
    if (ZObject *o = entry.toObject())
        return o->property(role);
    return ZVariant();
}
}  // namespace

ZVIREO_META_OBJECT(ZVireoComboDelegateModel, ZVireoInstanceModel, kAnonymous, zvNone, zvNone, zvNone)
ZVIREO_META_OBJECT(ZVireoComboBox, ZVireoControl, kComboInfo, zvNone, kComboMethods, kComboProperties)

// ---------------------------------------------------------------------------
// Delegate model

ZVireoComboDelegateModel::ZVireoComboDelegateModel(ZVireoComboBox *combo) : ZVireoInstanceModel(combo), m_combo(combo)
{
}

ZVireoComboDelegateModel::~ZVireoComboDelegateModel() = default;

// Without a delegate the model counts as empty, so object() makes nothing for any index.
int ZVireoComboDelegateModel::count() const
{
    return m_combo->delegate() ? m_combo->count() : 0;
}

// Gets the instance for an entry from m_instances, with a function that creates and connects a new
// one. Clicks and hovers are connected only where the delegate has such signals, so a plain item
// can serve as delegate too.
ZObject *ZVireoComboDelegateModel::object(int index, ZVireoItem *parent)
{
    if (index < 0 || index >= count())
        return nullptr;
    const ZVariant model = m_combo->entryModel(index), data = m_combo->entryData(index);
    return m_instances.take(index, model, data, [&]() -> ZObject * {
        ZObject *o = ZVireoDelegateModel::createDelegate(m_combo->delegate(),
                                                         parent ? static_cast<ZObject *>(parent) : this, index, model,
                                                         data, parent);
        if (!o)
            return nullptr;
        // An instance serves one entry at a time, not always the same one: it is
        // asked which when it is clicked or hovered.
        ZPointer<ZVireoComboBox> combo(m_combo);
        ZPointer<ZObject> self(o);
        // The index is looked up when the signal arrives, not captured here. It is negative when
        // the instance serves no entry, and the handlers then do nothing.
        auto entryOf = [this, self] { return m_instances.indexOf(self.data()); };
        if (o->metaObject()->indexOfSignal("clicked") >= 0)
            ZObject::connect(o, "clicked", m_combo, [combo, entryOf](ZVariant **) {
                if (ZVireoComboBox *c = combo.data(); c && entryOf() >= 0)
                    c->delegateClicked(entryOf());
            });
        if (o->metaObject()->indexOfSignal("hoveredChanged") >= 0)
            ZObject::connect(o, "hoveredChanged", m_combo, [combo, entryOf, self](ZVariant **) {
                if (ZVireoComboBox *c = combo.data(); c && self.data() && entryOf() >= 0)
                    c->delegateHovered(entryOf(), self.data()->property("hovered").toBool());
            });
        return o;
    });
}

void ZVireoComboDelegateModel::release(ZObject *object)
{
    m_instances.release(object);
}

// For a new delegate: instances made from the old component are of no use, so they are dropped
// before views are told to ask again.
void ZVireoComboDelegateModel::reset()
{
    m_instances.clear();
    zvNotify(this, ModelReset);
    zvNotify(this, CountChanged);
}

// For a new model or text role: the delegate is unchanged, so m_instances gets the new count and a
// function giving each entry's model and data. Views are notified after that and meet updated
// instances.
void ZVireoComboDelegateModel::refresh()
{
    m_instances.refresh(count(), [this](int i) { return std::pair{m_combo->entryModel(i), m_combo->entryData(i)}; });
    zvNotify(this, ModelReset);
    zvNotify(this, CountChanged);
}

// ---------------------------------------------------------------------------
// Combo box

ZVireoComboBox::ZVireoComboBox(ZVireoItem *parent)
    : ZVireoControl(parent), m_data(new ZVireoDelegateModel(this)), m_delegateModel(new ZVireoComboDelegateModel(this))
{
    setAcceptedMouseButtons(ZVireo::LeftButton);
    setFocusPolicy(StrongFocus);
    zvConnect(m_data, ZVireoDelegateModel::ModelChanged, this, [this](ZVariant **) { modelChanged(); });
}

// The connected functions capture this. They are cut first, because the popup, content item or
// indicator may still emit while the base classes are torn down.
ZVireoComboBox::~ZVireoComboBox()
{
    for (auto *list : {&m_popupConnections, &m_contentConnections, &m_indicatorConnections})
        for (auto &c : *list)
            ZObject::disconnect(c);
}

void ZVireoComboBox::setModel(const ZVariant &m)
{
    m_data->setModel(m);
}

// Reached through the ModelChanged signal of m_data, which setModel() sets off. The delegate model
// is refreshed before the index moves, so handlers of the index change find a list that matches
// the new entries.
void ZVireoComboBox::modelChanged()
{
    m_missingRole.clear();
    zvNotify(this, ModelChanged);
    zvNotify(this, CountChanged);
    m_delegateModel->refresh();
    // A model given after completion starts at its first entry; before completion the
    // document's own index stands (held in range when the document is complete).
    if (isComponentComplete()) {
        m_currentIndex = -2;  // announce the change even when the index stays the same
        setCurrentIndex(count() > 0 ? 0 : -1);
    }
    textsMayHaveChanged();
}

void ZVireoComboBox::setCurrentIndex(int i)
{
    // Before completion any index from -1 up is taken, because the model may be set later;
    // componentComplete() checks it then. Index 0 is accepted for an empty model as well.
    if (i < -1 || (isComponentComplete() && i >= count() && !(i == 0 && count() == 0))) {
        zmlWarning(this, "currentIndex: " + std::to_string(i) + " is outside the model (" + std::to_string(count()) +
                             " entries)");
        return;
    }
    // Marks the index as chosen, even when the value is the same. An explicit -1 thus stays -1 on
    // completion instead of becoming 0.
    m_currentIndexSet = true;
    if (zvAssign(this, m_currentIndex, i, CurrentIndexChanged)) {
        zvNotify(this, CurrentValueChanged);
        textsMayHaveChanged();
    }
}

// Called after anything that can alter the current or display text. Each last value is stored
// before its signal goes out, so a handler that leads back here finds nothing new and the
// recursion ends.
void ZVireoComboBox::textsMayHaveChanged()
{
    // A current entry without the member the text role names has no text: said once
    // for each entry, model and role.
    if (m_currentIndex >= 0 && m_currentIndex < count() && !m_textRole.empty() &&
        !roleOf(m_data->modelData(m_currentIndex), m_textRole).isValid()) {
        const std::string key = std::to_string(m_currentIndex) + "/" + m_textRole;
        if (key != m_missingRole) {
            m_missingRole = key;
            zmlWarning(this, "textRole: entry " + std::to_string(m_currentIndex) + " has no \"" + m_textRole +
                                 "\"; its text is empty");
        }
    }
    const std::string t = currentText();
    if (t != m_lastCurrentText) {
        m_lastCurrentText = t;
        zvNotify(this, CurrentTextChanged);
        // The edit text follows the current entry.
        setEditText(t);
    }
    const std::string d = displayText();
    if (d != m_lastDisplayText) {
        m_lastDisplayText = d;
        zvNotify(this, DisplayTextChanged);
    }
}

// Gives an empty text for an index outside the model. A text role, once set, is the only source:
// an entry {text: "A"} with the role `name` gives an empty text, with no fallback to `text`.
std::string ZVireoComboBox::textAt(int index) const
{
    if (index < 0 || index >= count())
        return std::string();
    const ZVariant entry = m_data->modelData(index);
    if (!m_textRole.empty()) {
        const ZVariant v = roleOf(entry, m_textRole);
        return v.isValid() ? v.toString().toStdString() : std::string();
    }
    if (entry.holds<std::shared_ptr<ZVariantMap>>() || entry.toObject()) {
        // Without a text role an entry with members shows its `text`, else its `display`.
        ZVariant v = roleOf(entry, "text");
        if (!v.isValid())
            v = roleOf(entry, "display");
        return v.isValid() ? v.toString().toStdString() : std::string();
    }
    return entry.toString().toStdString();
}

// Without a value role the entry itself is the value. An index outside the model or a missing
// member gives an invalid variant.
ZVariant ZVireoComboBox::valueAt(int index) const
{
    if (index < 0 || index >= count())
        return ZVariant();
    const ZVariant entry = m_data->modelData(index);
    return m_valueRole.empty() ? entry : roleOf(entry, m_valueRole);
}

ZVariant ZVireoComboBox::entryModel(int index) const
{
    ZVariant m = m_data->modelObject(index);
    if (m.holds<std::shared_ptr<ZVariantMap>>()) {
        // The entry's text under the empty name: `model[textRole]` with no text role.
        ZVariantMap map = m.toMap();
        if (!map.count(""))
            map[""] = textAt(index);
        m = map;
    }
    return m;
}

// Compares whole texts exactly, including case. With duplicates the lowest index wins; -1 means no
// match.
int ZVireoComboBox::find(const std::string &text) const
{
    for (int i = 0; i < count(); ++i)
        if (textAt(i) == text)
            return i;
    return -1;
}

// The text is only stored here; the signal comes from textsMayHaveChanged(), and only if the
// resulting display text differs.
void ZVireoComboBox::setDisplayText(const std::string &t)
{
    m_displayTextSet = true;
    m_displayText = t;
    textsMayHaveChanged();
}

void ZVireoComboBox::resetDisplayText()
{
    m_displayTextSet = false;
    textsMayHaveChanged();
}

void ZVireoComboBox::setEditText(const std::string &t)
{
    zvAssign(this, m_editText, t, EditTextChanged);
}

void ZVireoComboBox::setEditable(bool on)
{
    zvAssign(this, m_editable, on, EditableChanged);
}

void ZVireoComboBox::setFlat(bool on)
{
    zvAssign(this, m_flat, on, FlatChanged);
}

// The down state is derived from several inputs, so it is compared with the last announced value.
// Changes that cancel out give no signal.
void ZVireoComboBox::downMayHaveChanged()
{
    const bool d = isDown();
    if (d != m_lastDown) {
        m_lastDown = d;
        zvNotify(this, DownChanged);
    }
}

void ZVireoComboBox::setDown(bool on)
{
    m_downSet = true;
    m_down = on;
    downMayHaveChanged();
}

void ZVireoComboBox::resetDown()
{
    m_downSet = false;
    downMayHaveChanged();
}

void ZVireoComboBox::setPressed(bool on)
{
    if (zvAssign(this, m_pressed, on, PressedChanged))
        downMayHaveChanged();
}

void ZVireoComboBox::setTextRole(const std::string &r)
{
    if (zvAssign(this, m_textRole, r, TextRoleChanged)) {
        // entryModel() writes the entry's text into the model handed to delegates, and that text
        // depends on the role, so instances need fresh data.
        m_delegateModel->refresh();
        textsMayHaveChanged();
    }
}

void ZVireoComboBox::setValueRole(const std::string &r)
{
    if (zvAssign(this, m_valueRole, r, ValueRoleChanged))
        zvNotify(this, CurrentValueChanged);
}

void ZVireoComboBox::setDelegate(ZZmlComponent *c)
{
    if (c == m_delegate.data())
        return;
    m_delegate = c;
    zvNotify(this, DelegateChanged);
    // Comes after m_delegate is set, since the model's count() and object() read it while views
    // react to the reset.
    m_delegateModel->reset();
}

ZVireoPopup *ZVireoComboBox::popup() const
{
    return zobject_cast<ZVireoPopup>(m_popup.data());
}

bool ZVireoComboBox::popupVisible() const
{
    ZVireoPopup *p = popup();
    return p && p->isVisible();
}

void ZVireoComboBox::setPopup(ZVireoPopup *p)
{
    if (p == popup())
        return;
    // Disconnected before the old popup is closed, so its change of visibility no longer reaches
    // this combo.
    for (auto &c : m_popupConnections)
        ZObject::disconnect(c);
    m_popupConnections.clear();
    if (ZVireoPopup *old = popup(); old && old->isVisible())
        old->close();
    m_popup = p;
    if (p) {
        // Parents are filled in only where the popup has none; one placed elsewhere by the
        // document stays there.
        if (!p->parent())
            p->setParent(this);
        if (!p->parentItem())
            p->setParentItem(this);
        m_popupConnections.push_back(zvConnect(p, ZVireoPopup::VisibleChanged, this, [this](ZVariant **) {
            // Clearing the highlight on closing means the next opening counts as a change again,
            // so highlighted() is emitted for the current entry.
            if (!popupVisible())
                setHighlightedIndex(-1);
            downMayHaveChanged();
        }));
    }
    zvNotify(this, PopupChanged);
    downMayHaveChanged();
}

void ZVireoComboBox::setIndicator(ZVireoItem *item)
{
    if (item == m_indicator.data())
        return;
    for (auto &c : m_indicatorConnections)
        ZObject::disconnect(c);
    m_indicatorConnections.clear();
    m_indicator = item;
    if (item) {
        if (!item->parentItem())
            item->setParentItem(this);
        if (!item->parent())
            item->setParent(this);
        auto again = [this](ZVariant **) { updateImplicitIndicator(); };
        m_indicatorConnections.push_back(zvConnect(item, ZVireoItem::ImplicitWidthChanged, this, again));
        m_indicatorConnections.push_back(zvConnect(item, ZVireoItem::ImplicitHeightChanged, this, again));
    }
    zvNotify(this, IndicatorChanged);
    updateImplicitIndicator();
}

// Both sizes are 0 without an indicator, so layouts that use them need no check for null.
void ZVireoComboBox::updateImplicitIndicator()
{
    ZVireoItem *i = m_indicator.data();
    zvAssign(this, m_implicitIndicatorWidth, i ? i->implicitWidth() : 0.0, ImplicitIndicatorWidthChanged);
    zvAssign(this, m_implicitIndicatorHeight, i ? i->implicitHeight() : 0.0, ImplicitIndicatorHeightChanged);
}

ZVireoValidator *ZVireoComboBox::validator() const
{
    return zobject_cast<ZVireoValidator>(m_validator.data());
}

void ZVireoComboBox::setValidator(ZVireoValidator *v)
{
    if (v == validator())
        return;
    m_validator = v;
    zvNotify(this, ValidatorChanged);
    // Sent without comparing: another validator may judge the same edit text differently.
    zvNotify(this, AcceptableInputChanged);
}

bool ZVireoComboBox::acceptableInput() const
{
    ZVireoValidator *v = validator();
    // Without a validator every text is acceptable. With one, a merely intermediate text is not.
    return !v || v->validate(m_editText) == ZVireoValidator::Acceptable;
}

void ZVireoComboBox::setInputMethodHints(int h)
{
    zvAssign(this, m_hints, h, InputMethodHintsChanged);
}

void ZVireoComboBox::setSelectTextByMouse(bool on)
{
    zvAssign(this, m_selectTextByMouse, on, SelectTextByMouseChanged);
}

// Setting -1 clears the highlight and notifies the property, but neither scrolls the list nor
// emits highlighted().
void ZVireoComboBox::setHighlightedIndex(int i)
{
    if (zvAssign(this, m_highlightedIndex, i, HighlightedIndexChanged) && i >= 0) {
        showInList(i, ZVireoListView::Contain);
        zvEmit(this, Highlighted, i);
    }
}

// Does nothing unless the popup's content item is a list view that already has the index, so it
// can be called before the list is filled.
void ZVireoComboBox::showInList(int index, int mode)
{
    ZVireoPopup *p = popup();
    auto *list = p ? zobject_cast<ZVireoListView>(p->contentItem()) : nullptr;
    if (list && index >= 0 && index < list->count())
        list->positionViewAtIndex(index, mode);
}

void ZVireoComboBox::openPopup()
{
    ZVireoPopup *p = popup();
    // A popup that is still visible but closing may be opened again.
    if (!p || (p->isVisible() && p->state() != ZVireoPopup::Closing))
        return;
    setHighlightedIndex(m_currentIndex);
    p->open();
    // The list opens with the current entry in its middle (as far as the ends allow).
    showInList(m_currentIndex, ZVireoListView::Center);
}

void ZVireoComboBox::closePopup()
{
    if (ZVireoPopup *p = popup(); p && p->isVisible())
        p->close();
}

void ZVireoComboBox::togglePopup()
{
    // A closing popup counts as closed here, so a click during the closing animation opens it
    // again.
    ZVireoPopup *p = popup();
    if (p && p->isVisible() && p->state() != ZVireoPopup::Closing)
        closePopup();
    else
        openPopup();
}

// Also used by Return in keyPressEvent(). activated() is emitted even when the index was already
// current, so choosing the same entry again is still reported.
void ZVireoComboBox::delegateClicked(int index)
{
    if (index < 0 || index >= count())
        return;
    setCurrentIndex(index);
    zvEmit(this, Activated, index);
    closePopup();
}

void ZVireoComboBox::delegateHovered(int index, bool hovered)
{
    // Leaving an entry is ignored, so the highlight stays on the last one hovered.
    if (hovered && popupVisible())
        setHighlightedIndex(index);
}

// With the popup visible only the highlight moves, and the current index waits for the choice.
// Otherwise the index changes at once and activated() is emitted. There is no wrapping: with three
// entries, 2 < 2 fails and index 2 stays.
void ZVireoComboBox::incrementCurrentIndex()
{
    if (popupVisible()) {
        if (m_highlightedIndex < count() - 1)
            setHighlightedIndex(m_highlightedIndex + 1);
    } else if (m_currentIndex < count() - 1) {
        setCurrentIndex(m_currentIndex + 1);
        zvEmit(this, Activated, m_currentIndex);
    }
}

// Stops at 0. Index -1 also fails the test, so nothing is selected from an empty state.
void ZVireoComboBox::decrementCurrentIndex()
{
    if (popupVisible()) {
        if (m_highlightedIndex > 0)
            setHighlightedIndex(m_highlightedIndex - 1);
    } else if (m_currentIndex > 0) {
        setCurrentIndex(m_currentIndex - 1);
        zvEmit(this, Activated, m_currentIndex);
    }
}

void ZVireoComboBox::selectAll()
{
    if (auto *input = zobject_cast<ZVireoTextInput>(contentItem()))
        input->selectAll();
}

// Looks the typed text up among the entries. If another entry matches it becomes current and is
// activated; if none does, the index stays. accepted() follows in either case, after the index is
// up to date.
void ZVireoComboBox::acceptEditText()
{
    const int i = find(m_editText);
    if (i >= 0 && i != m_currentIndex) {
        setCurrentIndex(i);
        zvEmit(this, Activated, i);
    }
    zvNotify(this, Accepted);
}

// Moves the connections to the new content item. Only a text input is connected, and `editable` is
// tested when a signal arrives, so switching it later needs no new connections.
void ZVireoComboBox::contentItemChange(ZVireoItem *newItem, ZVireoItem *oldItem)
{
    ZVireoControl::contentItemChange(newItem, oldItem);
    for (auto &c : m_contentConnections)
        ZObject::disconnect(c);
    m_contentConnections.clear();
    if (auto *input = zobject_cast<ZVireoTextInput>(newItem)) {
        m_contentConnections.push_back(zvConnect(input, ZVireoTextInput::TextEdited, this, [this](ZVariant **) {
            if (auto *in = zobject_cast<ZVireoTextInput>(contentItem()); in && m_editable) {
                setEditText(in->text());
                zvNotify(this, AcceptableInputChanged);
            }
        }));
        m_contentConnections.push_back(zvConnect(input, ZVireoTextInput::Accepted, this, [this](ZVariant **) {
            if (m_editable)
                acceptEditText();
        }));
    }
}

void ZVireoComboBox::componentComplete()
{
    ZVireoControl::componentComplete();
    // Selects the first entry only if the document set no index. An index past the end is pulled
    // back: 7 with three entries warns and becomes 2, and with an empty model it becomes -1.
    if (!m_currentIndexSet && count() > 0 && m_currentIndex < 0)
        setCurrentIndex(0);
    else if (m_currentIndex >= count()) {
        zmlWarning(this, "currentIndex: " + std::to_string(m_currentIndex) + " is outside the model (" +
                             std::to_string(count()) + " entries)");
        setCurrentIndex(count() > 0 ? count() - 1 : -1);
    }
    textsMayHaveChanged();
}

void ZVireoComboBox::mousePressEvent(ZVireoPointerEvent *e)
{
    if (!(e->button & ZVireo::LeftButton)) {
        e->accepted = false;
        return;
    }
    if ((focusPolicy() & ClickFocus) && !hasActiveFocus())
        forceActiveFocus(ZVireo::MouseFocusReason);
    setPressed(true);
}

void ZVireoComboBox::mouseMoveEvent(ZVireoPointerEvent *e)
{
    // Pressed follows the pointer: dragging out releases the control and dragging back presses it
    // again, so a release outside does not toggle the popup.
    setPressed(contains(e->position));
}

void ZVireoComboBox::mouseReleaseEvent(ZVireoPointerEvent *e)
{
    // Read before setPressed(false) clears it.
    const bool click = m_pressed && contains(e->position);
    setPressed(false);
    if (click)
        togglePopup();
}

void ZVireoComboBox::mouseUngrabEvent()
{
    // Losing the grab ends the press without a click, so the popup stays as it is.
    setPressed(false);
}

// Keys the combo has no use for are marked as not accepted. Return and Escape count as its own
// only while the popup is visible; Up and Down are kept even at the ends of the list.
void ZVireoComboBox::keyPressEvent(ZVireoKeyEvent *e)
{
    switch (e->key) {
    case ZVireo::Key_Space:
        // In an editable combo a space is text to be typed, not a command.
        if (m_editable) {
            e->accepted = false;
            return;
        }
        togglePopup();
        return;
    case ZVireo::Key_Up: decrementCurrentIndex(); return;
    case ZVireo::Key_Down: incrementCurrentIndex(); return;
    case ZVireo::Key_Return:
    case ZVireo::Key_Enter:
        if (popupVisible()) {
            if (m_highlightedIndex >= 0)
                delegateClicked(m_highlightedIndex);
            else
                closePopup();
            return;
        }
        e->accepted = false;
        return;
    case ZVireo::Key_Escape:
        if (popupVisible()) {
            closePopup();
            return;
        }
        e->accepted = false;
        return;
    default: e->accepted = false;
    }
}

// The hand-written tables of the scene types agree with their signal enumerations: a
// property's change signal is a signal, and it is the property's own "<name>Changed"
// whenever the class has one.
#include <zvireoanimation.h>
#include <zvireoflickable.h>
#include <zvireohandlers.h>
#include <zvireopalette.h>
#include <zvireopositioners.h>
#include <zvireorectangle.h>
#include <zvireostates.h>
#include <zvireotext.h>
#include <zvireowindow.h>

#include <gtest/gtest.h>

TEST(SceneMeta, ChangeSignalsMatchTheirProperties)
{
    const ZMetaObject *classes[] = {
        &ZVireoItem::staticMetaObject,           &ZVireoItemLayer::staticMetaObject,
        &ZVireoTranslate::staticMetaObject,      &ZVireoRotation::staticMetaObject,
        &ZVireoVector::staticMetaObject,         &ZVireoPalette::staticMetaObject,
        &ZVireoRectangle::staticMetaObject,      &ZVireoBorder::staticMetaObject,
        &ZVireoTextItem::staticMetaObject,       &ZVireoText::staticMetaObject,
        &ZVireoTextInput::staticMetaObject,      &ZVireoIntValidator::staticMetaObject,
        &ZVireoWindow::staticMetaObject,         &ZVireoWindowAttached::staticMetaObject,
        &ZVireoPointerHandler::staticMetaObject, &ZVireoHoverHandler::staticMetaObject,
        &ZVireoTapHandler::staticMetaObject,     &ZVireoRow::staticMetaObject,
        &ZVireoRepeater::staticMetaObject,       &ZVireoFlickable::staticMetaObject,
        &ZVireoListView::staticMetaObject,       &ZVireoListViewAttached::staticMetaObject,
        &ZVireoPath::staticMetaObject,           &ZVireoPathLine::staticMetaObject,
        &ZVireoEasing::staticMetaObject,         &ZVireoAbstractAnimation::staticMetaObject,
        &ZVireoPropertyAnimation::staticMetaObject, &ZVireoNumberAnimation::staticMetaObject,
        &ZVireoColorAnimation::staticMetaObject, &ZVireoSmoothedAnimation::staticMetaObject,
        &ZVireoPauseAnimation::staticMetaObject, &ZVireoPropertyAction::staticMetaObject,
        &ZVireoAnimationGroup::staticMetaObject, &ZVireoBehavior::staticMetaObject,
        &ZVireoState::staticMetaObject,          &ZVireoPropertyChanges::staticMetaObject,
        &ZVireoTransition::staticMetaObject,     &ZVireoDelegateModel::staticMetaObject,
    };
    for (const ZMetaObject *mo : classes) {
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const ZMetaProperty p = mo->property(i);
            const std::string name = p.name();
            if (!p.hasNotifySignal()) {
                EXPECT_TRUE(p.isConstant() || !p.isWritable() || name == "data" || name == "flickableData")
                    << mo->className() << "::" << name << " changes without a signal";
                continue;
            }
            const ZMetaMethod s = p.notifySignal();
            EXPECT_EQ(s.methodType(), ZMethodKind::Signal) << mo->className() << "::" << name;
            const int own = mo->indexOfSignal(name + "Changed");
            if (own >= 0) {
                EXPECT_EQ(s.methodIndex(), own) << mo->className() << "::" << name << " notifies " << s.name();
            }
        }
    }
}

// A write through a property's table hands a value of the property's own type to the
// setter as it stands and converts any other; a value it cannot take leaves the
// property as it was. The same colour again announces nothing.
TEST(SceneMeta, WritesTakeHeldValuesAndConvertOthers)
{
    ZVireoRectangle r;
    const ZMetaProperty color = r.metaObject()->property(r.metaObject()->indexOfProperty("color"));
    int changes = 0;
    zvConnect(&r, ZVireoRectangle::ColorChanged, &r, [&](ZVariant **) { ++changes; });
    struct Case {
        ZVariant value;
        ZRgb expected;
        bool valid;
        int changes;
    };
    const Case cases[] = {
        {ZVariant(ZColor::fromRgba(0x80102030)), 0x80102030, true, 1},
        {ZVariant(ZColor::fromRgba(0x80102030)), 0x80102030, true, 1},  // the same again
        {ZVariant(ZColor()), 0x80102030, true, 1},                        // a held invalid colour is refused
        {ZVariant("red"), 0xFFFF0000, true, 2},                           // converted by the setter's type
        {ZVariant(3), 0xFFFF0000, true, 2},                               // refused
        {ZVariant::null(), 0, false, 3},                                  // null: no colour
    };
    for (const Case &c : cases) {
        color.write(&r, c.value);
        EXPECT_EQ(r.color().isValid(), c.valid) << c.value.toString().toStdString();
        EXPECT_EQ(r.color().rgba(), c.expected) << c.value.toString().toStdString();
        EXPECT_EQ(changes, c.changes) << c.value.toString().toStdString();
    }
}

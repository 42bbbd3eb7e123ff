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

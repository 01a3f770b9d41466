#pragma once

// The real window with a poster open, for the text panel and the text on
// the paper.
#include "WindowFixture.h"

#include "Velmora/AppModel/AppModel.h"
#include "Velmora/Window/TextOverlay.h"
#include "Velmora/Window/TextPanelModel.h"
#include "Velmora/platform/UndoManager.h"

inline bool visible(QQuickItem* item) { return item && item->isVisible(); }

inline QString textOf(QQuickItem* item) { return item ? item->property("text").toString() : QString(); }

class TextPanelFixture : public WindowFixture {
protected:
    // A portrait picture: the A4 sheet stays upright (213 × 300 mm with bleed).
    void openPoster() {
        model().open(picture("poster.png", {800, 1130}));
        settle(50);
    }
    velmora::TextOverlay* overlay() { return qobject_cast<velmora::TextOverlay*>(item("textOverlay")); }
    velmora::TextPanelModel& panel() { return *adapter().textPanel(); }
    const velmora::TextBlock& block(int index) { return model().blocks()[index]; }
    QPoint onPaper(const velmora::TextBlock& b) {
        return overlay()->mapToScene(overlay()->hitArea(b).center()).toPoint();
    }
    // The text of a menu action; fails the test when there is none.
    QString actionText(const char* name) {
        QObject* action = window()->findChild<QObject*>(name);
        EXPECT_TRUE(action) << name;
        return action ? action->property("text").toString() : QString();
    }
    velmora::UndoManager& undo() { return *velmora::UndoManager::forWindow(window()); }
};

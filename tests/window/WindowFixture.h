#pragma once

#include "Velmora/Window/WindowApp.h"
#include "Velmora/Window/WindowModel.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// The real main window offscreen, with no desktop services and preferences
// in a throw-away file.
class WindowFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    velmora::AppModel& model() { return m_shell->model(); }
    velmora::WindowModel& adapter() { return m_shell->adapter(); }
    velmora::WindowApp& shell() { return *m_shell; }
    QQuickWindow* window() { return m_shell->mainWindow(); }

    // The item with this object name in the main window; fails the test when
    // there is none.
    QQuickItem* item(const char* objectName);
    // Runs the event loop until `done` holds or a few seconds pass.
    bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);
    // Lets bindings and animations settle.
    void settle(int ms = 300);
    // A flat logo picture written into the test's folder.
    QString picture(const QString& name, QSize size);
    // Depth first through the visual tree, which also holds what repeaters
    // made: every item whose object name matches.
    static QList<QQuickItem*> findAll(QQuickItem* root, const QRegularExpression& name);
    // Centre of an item in window coordinates.
    static QPoint centreOf(QQuickItem* item);

    QTemporaryDir m_dir;

private:
    std::unique_ptr<velmora::WindowApp> m_shell;
    std::unique_ptr<QQuickItem> m_missing;
};

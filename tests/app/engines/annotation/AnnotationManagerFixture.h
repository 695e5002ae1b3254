/*
 * Builds a database file, one project and a settings file in a temporary directory for each test,
 * then a manager pointing at them. Tests draw through the manager and check the outcome in two
 * places: the rows read back from the database and the notifications posted meanwhile. The manager
 * is given plain pointers to the database and the settings, so both must be there before it and
 * outlive it.
 */
#pragma once

#include "database/DatabaseManager.h"
#include "engines/annotation/AnnotationManager.h"
#include "services/NotificationCenter.h"
#include "services/SettingsManager.h"
#include "testing/AnalysisDatabase.h"
#include "testing/TempDir.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTest>

namespace vantorel::testing {

// A manager over a real project database holding one analysis, with settings of its own.
class AnnotationManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::makeAnalysisDatabase(dbPath());
        auto leased = DatabaseManager::leasing(dbPath().string());
        ASSERT_TRUE(leased);
        db_.emplace(std::move(*leased));
        auto id = db_->createProject("One", "basketball", std::nullopt);
        ASSERT_TRUE(id);
        projectId_ = *id;
        settings_ = std::make_unique<SettingsManager>(
            std::make_unique<QSettings>(QString::fromStdString((dir_ / "settings.ini").string()), QSettings::IniFormat));
        manager_ = makeManager();
    }
    void TearDown() override {
        // The manager goes first, while the database it points to still exists.
        manager_.reset();
        db_.reset();
    }

    std::filesystem::path dbPath() const { return dir_ / "project.db"; }
    std::unique_ptr<AnnotationManager> makeManager() {
        auto manager = std::make_unique<AnnotationManager>(&*db_, settings_.get());
        manager->setCurrentProjectId(projectId_);
        return manager;
    }
    AnnotationManager& m() { return *manager_; }
    DatabaseManager& db() { return *db_; }

    // Counts the named notifications posted while the fixture lives.
    struct Posts {
        explicit Posts(const char* name) {
            // The receiver is the connection's context object, so the connection ends with this
            // struct and the lambda never runs on a dead one. The name is kept as a pointer and
            // must live as long.
            QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted, &receiver,
                             [this, name](const QString& posted, const QVariantMap& info) {
                                 if (posted == QLatin1String(name)) seen.push_back(info);
                             });
        }
        QObject receiver;
        std::vector<QVariantMap> seen;
    };

    std::vector<nlohmann::json> storedRows() { return db().loadAnnotations(projectId_); }

    // A drawing made with `tool` from a drag, added as the canvas adds it.
    AnnotationPtr draw(AnnotationToolType tool, QPointF from, QPointF to, std::string angle = "angle_0") {
        // createAnnotation takes no tool, so the manager's current tool must be set first.
        m().setCurrentTool(tool);
        auto a = m().createAnnotation(angle, from, to);
        m().addAnnotation(a);
        return a;
    }

    test::TempDir dir_;
    std::optional<DatabaseManager> db_;
    std::string projectId_;
    std::unique_ptr<SettingsManager> settings_;
    std::unique_ptr<AnnotationManager> manager_;
};

} // namespace vantorel::testing

#pragma once
// A stand-in for the host's file dialogs. Header-only: screen tests use it,
// and the support library links no widget layer.
#include "platform/file_dialogs.h"

#include <gtest/gtest.h>
#include <vector>

// Remembers each dialog asked for; the test answers it later, as the
// desktop's dialogs answer after the call has returned.
class FakeDialogs : public FileDialogs {
public:
    struct Call {
        QString kind, title, extra;  // extra: the filter, or the suggested file of a save
        Done done;
        QString filter = {};  // of a save dialog
        QString folder = {};  // where an open dialog starts
    };
    void openFile(QWidget*, const QString& title, const QString& folder, const QString& filter,
                  Done done) override {
        calls.push_back({"open", title, filter, std::move(done), {}, folder});
    }
    void pickFolder(QWidget*, const QString& title, Done done) override {
        calls.push_back({"folder", title, QString(), std::move(done)});
    }
    void saveFile(QWidget*, const QString& title, const QString& suggested, const QString& filter,
                  Done done) override {
        calls.push_back({"save", title, suggested, std::move(done), filter});
    }
    // Answers the newest dialog and forgets it.
    void answer(std::optional<QString> path) {
        ASSERT_FALSE(calls.empty());
        Done done = std::move(calls.back().done);
        calls.pop_back();
        done(std::move(path));
    }
    std::vector<Call> calls;
};

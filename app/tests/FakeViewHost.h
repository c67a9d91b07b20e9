// A view for the model tests of the edit states: it records what the states
// ask of it and runs posted tasks at once.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ViewState.h"
#include "document/SchematicSheet.h"
#include "foundation/ContextMenu.h"

// A view that records what the states ask of it.
class FakeHost : public ViewHost {
public:
    explicit FakeHost(SchematicSheet& sheet) : sheet(sheet) {}
    ~FakeHost() override { state.reset(); } // the state kills its timers first
    SchematicSheet& GetSheet() override { return sheet; }
    bool HasWindow() const override { return true; }
    void SetState(std::unique_ptr<ViewState> s) override {
        state.reset();
        state = std::move(s);
    }
    ViewState* GetState() const override { return state.get(); }
    void TakeFocus() override {}
    void ReleaseCapture() override {}
    void PostViewCommand(int id) override { posted.push_back(id); }
    void InvalidateAll() override { ++invalidated; }
    void UpdateNow() override { ++updates; }
    void SetViewTimer(int id, int ms) override { timers[id] = ms; }
    void KillViewTimer(int id) override { timers.erase(id); }
    IPoint GetCursorPosition() const override { return cursor; }
    IPoint GetScrollLimit() const override { return limit; }
    void PlaySoundFile(const std::string& path) override { sounds.push_back(path); }
    int RunContextMenu(const ContextMenu& menu, int, int) override {
        menus.push_back(menu);
        return menuChoice;
    }
    void Beep() override { ++beeps; }
    bool IsErrorBeepOn() const override { return errorBeep; }
    bool AreNoticesSuppressed() const override { return noticesSuppressed; }
    // Fires a timer as the window would: to the current state.
    void Fire(int id) {
        ASSERT_TRUE(timers.count(id)) << id;
        state->OnViewTimer(id);
    }

    SchematicSheet& sheet;
    std::unique_ptr<ViewState> state;
    std::vector<int> posted;
    std::map<int, int> timers;
    std::vector<std::string> sounds;
    IPoint cursor{500, 400};
    IPoint limit{5000, 5000};
    int invalidated = 0;
    int updates = 0;
    int beeps = 0;
    int menuChoice = 0; // what every context menu answers
    std::vector<ContextMenu> menus; // every menu shown, in order
    bool errorBeep = true;          // the Preferences' sound option
    bool noticesSuppressed = false;
};


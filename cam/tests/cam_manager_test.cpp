/*
 * Checks the CAM registry and the parts of CAMg that work without a loaded module: ownership and
 * observer calls, finder objects, the point test, the clock countdown and the parser of
 * declaration texts. Only the first test goes through the shared CAMManager singleton, so it
 * resets it before and after; the finder test builds its own manager but sets the folder of the
 * shared DeviceLibrary. In the registry and counter tests each step builds on the calls above it,
 * so expected events and counts change if steps are reordered.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "cam/CAMManager.h"
#include "cam/CAMg.h"
#include "circuit/ChipData.h"
#include "circuit/chip.h"
#include "foundation/Singleton.h"

namespace {

// Turns callbacks into text, so one vector shows which calls came and in what order. It reads the
// CAM's name inside the callback, so the manager must notify while the CAM still exists, also when
// DeleteCam destroys it.
struct Recorder : CamObserver {
    std::vector<std::string> events;
    void OnCamAdded(CAMg* cam) override { events.push_back("add " + cam->GetName()); }
    void OnCamRemoved(CAMg* cam) override { events.push_back("remove " + cam->GetName()); }
    void OnAllCamsRemoved() override { events.push_back("all"); }
};

// A CAM whose symbol lies at the given device rectangle.
std::unique_ptr<CAMg> CamAt(const std::string& name, long l, long t, long r, long b) {
    auto cam = std::make_unique<CAMg>(name, nullptr);
    cam->SetSymbolRect(IRect{l, t, r, b});
    return cam;
}

} // namespace

TEST(CamManager, WalksInObjectIdOrderAndNotifies) {
    Singleton<CAMManager>::Reset();
    CAMManager& manager = Singleton<CAMManager>::Instance();
    Recorder recorder;
    manager.AddObserver(&recorder);
    auto a = std::make_unique<CAMg>("a", nullptr);
    auto b = std::make_unique<CAMg>("b", nullptr);
    auto c = std::make_unique<CAMg>("c", nullptr);
    manager.AddCam(c.get());
    manager.AddCam(a.get());
    manager.AddCam(b.get());
    manager.AddCam(a.get()); // already there: unchanged, still notified
    std::vector<int> ids;
    for (auto it = manager.Begin(); it != manager.End(); ++it)
        ids.push_back((*it)->GetObjectId());
    // The CAMs were created as a, b, c but added as c, a, b: the walk follows the ids, while the
    // events keep the order of the calls.
    EXPECT_EQ(ids, (std::vector<int>{a->GetObjectId(), b->GetObjectId(), c->GetObjectId()}));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"add c", "add a", "add b", "add a"}));

    EXPECT_TRUE(manager.Contains(b.get()));
    EXPECT_FALSE(manager.Contains(nullptr));
    // Remove only takes b off the list; the unique_ptr still owns it, so b can be asked for again
    // and is freed at the end of the test.
    manager.Remove(b.get());
    EXPECT_FALSE(manager.Contains(b.get()));
    EXPECT_THROW(manager.Remove(b.get()), std::out_of_range);
    EXPECT_EQ(recorder.events.back(), "remove b");

    // DeleteCam takes ownership, hence release(): a unique_ptr that kept the pointer would delete
    // the CAM a second time.
    manager.DeleteCam(a.release());
    EXPECT_EQ(manager.GetCount(), 1u);
    manager.RemoveAll();
    c.release(); // deleted by RemoveAll
    EXPECT_EQ(manager.GetCount(), 0u);
    // An empty manager still notifies, which gives the second "all"; c gets no "remove c" of its
    // own.
    manager.RemoveAll();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"add c", "add a", "add b", "add a",
                                                         "remove b", "remove a", "all", "all"}));
    // The recorder lives on this test's stack, so it must leave the singleton before it goes out
    // of scope.
    manager.RemoveObserver(&recorder);
    Singleton<CAMManager>::Reset();
}

TEST(CamManager, Finders) {
    CAMManager manager;
    Singleton<DeviceLibrary>::Instance().SetFolder(KV_SOURCE_DIR "/Libraries");
    chip device(0, 0, 0);
    device.SetDeviceRect(100, 100, 200, 200);
    auto inside = CamAt("inside", 140, 140, 160, 160);       // centre (150, 150)
    auto leftBand = CamAt("leftBand", 96, 140, 100, 160);    // centre x 98: 2 left of the outline
    auto farLeft = CamAt("farLeft", 95, 140, 99, 160);       // centre x 97: 3 left
    auto rightEdge = CamAt("rightEdge", 200, 140, 204, 160); // centre x 202: 2 right
    auto owned = CamAt("owned", 500, 500, 520, 520);
    owned->SetOwnerById(device.GetObjectId());
    for (CAMg* cam : {inside.get(), leftBand.get(), farLeft.get(), rightEdge.get(), owned.get()})
        manager.AddCam(cam);

    CAMSetFromChip onChip(&device);
    // The finder works as a collector: FindCam gets no single match from it and returns null, and
    // the hits are read from the finder afterwards.
    EXPECT_EQ(manager.FindCam(onChip), nullptr);
    std::vector<std::string> names;
    for (CAMg* cam : onChip.Begin())
        names.push_back(cam->GetName());
    // "owned" counts through its owner id although its centre (510, 510) is far outside. By
    // position the outline reaches 2 units further left (98 is in, 97 is out) but not right, where
    // 202 is out.
    EXPECT_EQ(names, (std::vector<std::string>{"inside", "leftBand", "owned"}));

    // Unlocking a CAM locked in its CAB gives the lock back to the chip and the CAB.
    device.cabLockCount = 1;
    device.GetCab(2)->NumOfCamsLockedInPositionInCab = 1;
    // cabList names the CAB whose counter goes down with the chip's. The second UnlockCab finds no
    // lock, so the chip's counter stays at 0 instead of reaching -1.
    owned->cabList = {2};
    owned->lockedInPresentCab = owned->lockedInNwCab = true;
    owned->UnlockCab();
    EXPECT_EQ(device.cabLockCount, 0);
    EXPECT_EQ(device.GetCab(2)->NumOfCamsLockedInPositionInCab, 0);
    EXPECT_FALSE(owned->lockedInNwCab);
    owned->UnlockCab();
    EXPECT_EQ(device.cabLockCount, 0) << "a CAM that is not locked changes nothing";

    CAMFromPoint at(DPoint(150.5, 150.5));
    EXPECT_EQ(manager.FindCam(at), inside.get());
    CAMFromPoint nowhere(DPoint(1000, 1000));
    EXPECT_EQ(manager.FindCam(nowhere), nullptr);
}

TEST(CamManager, ContainsPointBandAndBounds) {
    auto wide = CamAt("w", 0, 0, 100, 100); // 1% band: one unit on each side
    // The band is a hundredth of the width in whole numbers: 100 / 100 = 1, so x is inside from 1
    // to 98. With 99 / 100 = 0 the band vanishes and x is inside from 0 to 98, the right edge
    // still being left out.
    EXPECT_EQ(wide->ContainsPoint(0, 50), 0);
    EXPECT_EQ(wide->ContainsPoint(1, 50), 1);
    EXPECT_EQ(wide->ContainsPoint(98, 50), 1);
    EXPECT_EQ(wide->ContainsPoint(99, 50), 0);
    auto narrow = CamAt("n", 0, 0, 99, 99); // the band is empty
    EXPECT_EQ(narrow->ContainsPoint(0, 0), 1);
    EXPECT_EQ(narrow->ContainsPoint(99, 0), 0);
    DRect bounds = wide->GetBounds();
    EXPECT_EQ(bounds.left, 0.0);
    EXPECT_EQ(bounds.right, 100.0);
}

TEST(CamManager, ClockDownCounters) {
    CAMg cam("c", nullptr);
    EXPECT_EQ(cam.GetSmallestClockPeriod(), 100000);
    cam.GetClockDownCounters().emplace_back(3, 116, 1);
    cam.GetClockDownCounters().emplace_back(5, 117, 0);
    EXPECT_EQ(cam.GetSmallestClockPeriod(), 3);
    std::vector<int> dueTicks;
    for (int tick = 1; tick <= 9; ++tick) {
        if (cam.TickClockDownCounters())
            dueTicks.push_back(tick);
        // Tick counts down and reports, Reload restarts what ran out, so the two are called as a
        // pair on each step.
        cam.ReloadClockDownCounters();
    }
    // The counter of period 3 comes due on every third tick; the one built with (5, 117, 0) adds
    // no tick 5 to the list.
    EXPECT_EQ(dueTicks, (std::vector<int>{3, 6, 9}));

    // A due counter moves the values of the CAM's clocked variables of its clock.
    auto set = std::make_unique<ClockedVariableSet>("v", 0);
    set->SetClockValue(116, 5.0);
    set->SetClockValue(118, 7.0);
    ClockedVariableSet* v = set.get();
    cam.GetSimVariableSets().push_back(std::move(set));
    // Counter A was reloaded at tick 9, so it enters this loop with its full 3 and comes due on
    // the last step.
    for (int tick = 0; tick < 3; ++tick) {
        cam.TickClockDownCounters();
        cam.ReloadClockDownCounters();
    }
    EXPECT_EQ(v->GetValue(0, 1), 5.0) << "clock A ticked on the third step";
    EXPECT_EQ(v->GetValue(2, 1), 0.0) << "clock C has no counter";
    CAMg::ipClockDownCounter* a = cam.FindClockDownCounter(116);
    ASSERT_NE(a, nullptr);
    // The delay takes effect at the next reload: the count becomes 2 * 4 = 8 instead of 3, and the
    // flag is cleared so that it applies once.
    a->delayed = 1;
    a->delayCount = 4;
    for (int tick = 0; tick < 3; ++tick) {
        cam.TickClockDownCounters();
        cam.ReloadClockDownCounters();
    }
    EXPECT_EQ(a->count, 8) << "a delayed counter's next period is twice its delay";
    EXPECT_EQ(a->delayed, 0);
    cam.ScaleClockPeriods(2);
    EXPECT_EQ(cam.GetSmallestClockPeriod(), 6);
}

TEST(CamManager, DeclarationsAndVariables) {
    GenericVariableList list;
    CAMg::ParseDeclarationsIntoVariables(
        "double g = 1.5;\nint n = 2; long skipped = 3; string s = \"text\";\nBOOL b = 1;", list);
    double g = 0;
    int n = 0;
    long skipped = 0;
    std::string s;
    EXPECT_TRUE(list.GetDouble("g", g));
    EXPECT_EQ(g, 1.5);
    EXPECT_TRUE(list.GetInt("n", n));
    EXPECT_EQ(n, 2);
    EXPECT_FALSE(list.GetLong("skipped", skipped));
    EXPECT_TRUE(list.GetText("s", s));
    EXPECT_EQ(s, "text");
    // The three are g, n and s: neither the long nor the BOOL adds a variable.
    EXPECT_EQ(list.GetCount(), 3);

    CAMg cam("c", nullptr);
    cam.SetDoubleVariable("x", 1.5);
    int i = 7;
    // An int read of a double fails and leaves the caller's 7 untouched. Setting x as an int then
    // replaces the double, so one RemoveVariable is enough to clear the name.
    EXPECT_FALSE(cam.GetIntVariable("x", i));
    EXPECT_EQ(i, 7);
    cam.SetIntVariable("x", 3);
    EXPECT_TRUE(cam.GetIntVariable("x", i));
    EXPECT_EQ(i, 3);
    EXPECT_TRUE(cam.RemoveVariable("x"));
    EXPECT_FALSE(cam.RemoveVariable("x"));
}

// A text read before is read again as it stands: a text of the same length that differs in one
// byte, a text a byte longer or shorter, and the first text again after many others each give
// their own values, into lists that already hold names of their own.
TEST(CamManager, DeclarationsReadAgainAfterOtherTexts) {
    const std::string first = "double g = 1.5;\nint n = 2;\nstring s = \"a=b\";\n";
    // The values expected once the text is read into a list already holding own = 9 and g = -1. A
    // g of -1 means the text declares none and the old value stays; a null s means no string.
    // "a=b" comes back as "ab", without the equals sign.
    struct Row {
        std::string text;
        double g;
        int n;
        const char* s;
        // The row declaring h gives 5: own, the old g, h, n and s. The row with its string
        // commented out gives 3: own, g and n.
        int count; // with the list's own "own"
    } rows[] = {
        {first, 1.5, 2, "ab", 4},
        {"double g = 1.6;\nint n = 2;\nstring s = \"a=b\";\n", 1.6, 2, "ab", 4},
        {"double g = 1.5;\nint n = 3;\nstring s = \"a=b\";\n", 1.5, 3, "ab", 4},
        {"double h = 1.5;\nint n = 2;\nstring s = \"a=b\";\n", -1, 2, "ab", 5},
        {"double g = 1.5;\nint n = 2;\nstring s = \"a=bc\";\n", 1.5, 2, "abc", 4},
        {"double g = 1.5;\nint n = 2;\nstring s = \"a\";\n", 1.5, 2, "a", 4},
        {"double g = 1.5;\nint n = 2;\n// string s = \"a=b\";\n", 1.5, 2, nullptr, 3},
        {first, 1.5, 2, "ab", 4},
    };
    auto check = [](const Row& r) {
        GenericVariableList list;
        list.SetInt("own", 9);
        list.SetDouble("g", -1);
        CAMg::ParseDeclarationsIntoVariables(r.text, list);
        double g = 0;
        int n = 0, own = 0;
        std::string s;
        EXPECT_TRUE(list.GetDouble("g", g)) << r.text;
        EXPECT_EQ(g, r.g) << r.text;
        EXPECT_TRUE(list.GetInt("n", n)) << r.text;
        EXPECT_EQ(n, r.n) << r.text;
        EXPECT_EQ(list.GetText("s", s), r.s != nullptr) << r.text;
        // Comparing a std::string with a null pointer is undefined, so the text is compared only
        // where one is expected.
        if (r.s) {
            EXPECT_EQ(s, r.s) << r.text;
        }
        EXPECT_TRUE(list.GetInt("own", own));
        EXPECT_EQ(own, 9);
        EXPECT_EQ(list.GetCount(), r.count) << r.text;
    };
    for (const Row& r : rows)
        check(r);
    for (int k = 0; k < 300; ++k) {
        GenericVariableList other;
        CAMg::ParseDeclarationsIntoVariables("int n = " + std::to_string(k) + ";", other);
        int n = -1;
        EXPECT_TRUE(other.GetInt("n", n));
        EXPECT_EQ(n, k);
    }
    // These two rows differ in one digit, 1.5 against 1.6, so a result kept for the wrong text
    // would show here.
    check(rows[0]);
    check(rows[1]);
}

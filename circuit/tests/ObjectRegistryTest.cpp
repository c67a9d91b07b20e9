#include <memory>
#include <vector>

#include "CircuitTestSupport.h"
#include "circuit/Drawable.h"
#include "circuit/ObjectRegistry.h"
#include "foundation/KvError.h"

namespace {

// A sheet object that records the calls of the read completion.
class Probe : public Drawable {
public:
    explicit Probe(std::vector<std::string>* log = nullptr, int type = kObjectText) : m_log(log) {
        m_objectType = type;
    }
    void TranslateUniqueIdVariables() override { Log("translate"); }
    void UpdateReferenceIds() override {
        Log("update");
        storedRef = TranslateObjectId(storedRef);
    }
    int storedRef = 0;

private:
    void Log(const char* what) {
        if (m_log)
            m_log->push_back(std::string(what) + " " + std::to_string(GetObjectId()));
    }
    std::vector<std::string>* m_log;
};

using ObjectRegistryTest = CircuitTest;

TEST_F(ObjectRegistryTest, IdsAreTheLowestFreeAndComeBackOnRelease) {
    auto a = std::make_unique<Probe>();
    auto b = std::make_unique<Probe>();
    auto c = std::make_unique<Probe>();
    EXPECT_EQ(a->GetObjectId(), 2);
    EXPECT_EQ(b->GetObjectId(), 3);
    EXPECT_EQ(c->GetObjectId(), 4);
    EXPECT_EQ(GetObjectById(3), b.get());
    b.reset();
    EXPECT_EQ(GetObjectById(3), nullptr);
    Probe d;
    EXPECT_EQ(d.GetObjectId(), 3);
    for (int id : {-5, 0, 1, 65001, 1 << 30})
        EXPECT_EQ(GetObjectById(id), nullptr) << id;
}

TEST_F(ObjectRegistryTest, AFullRegistryRefusesTheNextObject) {
    std::vector<std::unique_ptr<Probe>> all;
    for (int id = ObjectRegistry::kFirstId; id <= ObjectRegistry::kLastId; ++id)
        all.push_back(std::make_unique<Probe>());
    EXPECT_EQ(all.back()->GetObjectId(), 65000);
    EXPECT_THROW(Probe extra, KvError);
    all[10].reset();
    Probe again;
    EXPECT_EQ(again.GetObjectId(), 12);
}

TEST_F(ObjectRegistryTest, OwnerIsResolvedThroughTheRegistry) {
    auto owner = std::make_unique<Probe>();
    Probe part;
    part.SetOwner(owner.get());
    EXPECT_EQ(part.GetOwner(), owner.get());
    EXPECT_FALSE(part.SetOwnerById(999)); // no such object: the owner stays
    EXPECT_EQ(part.GetOwner(), owner.get());
    int id = owner->GetObjectId();
    owner.reset();
    EXPECT_EQ(part.GetOwner(), nullptr); // a deleted owner reads as none
    EXPECT_EQ(part.GetOwnerId(), id);
    Probe newcomer; // takes the freed id over
    EXPECT_TRUE(part.SetOwnerById(newcomer.GetObjectId()));
    EXPECT_EQ(part.GetOwner(), &newcomer);
}

TEST_F(ObjectRegistryTest, TranslationOfStoredIds) {
    struct Row {
        bool paste;
        int id;
        int expected;
    };
    // Stored ids 40 and 41 were read as new objects; 77 has no record.
    for (Row row : {Row{false, 40, -1}, Row{false, 77, 77}, Row{false, 0, 0}, Row{false, -3, 0},
                    Row{true, 40, -1}, Row{true, 77, 0}, Row{true, 0, 0}}) {
        ResetObjectRegistry();
        row.paste ? BeginPasteIdTranslation() : BeginIdTranslation();
        Probe a, b;
        EXPECT_EQ(a.MapOldIdToThis(40), a.GetObjectId());
        b.MapOldIdToThis(41);
        int expected = row.expected == -1 ? a.GetObjectId() : row.expected;
        EXPECT_EQ(TranslateObjectId(row.id), expected) << row.paste << " " << row.id;
        EXPECT_EQ(TranslateObjectId(41), b.GetObjectId());
        row.paste ? EndPasteIdTranslation() : EndIdTranslation();
        EXPECT_EQ(TranslateObjectId(40), 40); // outside a read: unchanged
    }
}

TEST_F(ObjectRegistryTest, EndOfReadTranslatesEveryObjectBeforeUpdatingAny) {
    std::vector<std::string> log;
    Probe before(&log); // not part of the read
    BeginIdTranslation();
    Probe a(&log), b(&log);
    a.MapOldIdToThis(100);
    b.MapOldIdToThis(101);
    a.storedRef = 101;
    b.storedRef = 100;
    EXPECT_TRUE(a.WasCreatedDuringRead());
    EXPECT_FALSE(before.WasCreatedDuringRead());
    EndIdTranslation();
    std::string ia = std::to_string(a.GetObjectId()), ib = std::to_string(b.GetObjectId());
    EXPECT_EQ(log, (std::vector<std::string>{"translate " + ia, "translate " + ib, "update " + ia,
                                             "update " + ib}));
    EXPECT_EQ(a.storedRef, b.GetObjectId());
    EXPECT_EQ(b.storedRef, a.GetObjectId());
    EXPECT_FALSE(a.WasCreatedDuringRead());
}

TEST_F(ObjectRegistryTest, AClaimedIdIsReservedAndTakenOverByItsObject) {
    BeginIdTranslation();
    int claimed = ClaimIdForOldId(500); // a CAM re-issues a pin id of the file
    Probe other;
    EXPECT_NE(other.GetObjectId(), claimed); // nobody else gets the claimed id
    EXPECT_EQ(GetObjectById(claimed), nullptr);
    EXPECT_EQ(TranslateObjectId(500), claimed);
    EndIdTranslation(); // the claim outlives the read
    BeginIdTranslation();
    Probe pin;               // the contact made for the pin
    pin.MapOldIdToThis(700); // an earlier record of the same object
    EXPECT_EQ(pin.MapOldIdToThis(claimed), claimed);
    EXPECT_EQ(TranslateObjectId(700), claimed); // follows the object onto its new id
    EndIdTranslation();
    EXPECT_EQ(pin.GetObjectId(), claimed);
    EXPECT_EQ(GetObjectById(claimed), &pin);
}

// An object may make new objects while the read completes (a CAM rebuilding a
// part); they are part of the read and are updated too.
TEST_F(ObjectRegistryTest, ObjectsMadeWhileTheReadCompletesAreUpdatedToo) {
    std::vector<std::unique_ptr<Drawable>> made;
    int updates = 0;
    struct Maker : Drawable {
        std::vector<std::unique_ptr<Drawable>>* made;
        int* updates;
        void UpdateReferenceIds() override {
            ++*updates;
            for (int i = 0; i < 200; ++i) { // enough to move the list of the read
                struct Part : Drawable {
                    int* updates;
                    void UpdateReferenceIds() override { ++*updates; }
                };
                auto part = std::make_unique<Part>();
                part->updates = updates;
                made->push_back(std::move(part));
            }
        }
    };
    BeginIdTranslation();
    Maker maker;
    maker.made = &made;
    maker.updates = &updates;
    EndIdTranslation();
    EXPECT_EQ(made.size(), 200u);
    EXPECT_EQ(updates, 201);
    for (const auto& part : made)
        EXPECT_FALSE(part->WasCreatedDuringRead());
}

TEST_F(ObjectRegistryTest, TellObjectsToUpdateReferenceIdsReachesOneType) {
    std::vector<std::string> log;
    Probe wireA(&log, kObjectWire), text(&log, kObjectText), wireB(&log, kObjectWire);
    Drawable::TellObjectsToUpdateReferenceIds(kObjectWire);
    EXPECT_EQ(log, (std::vector<std::string>{"update " + std::to_string(wireA.GetObjectId()),
                                             "update " + std::to_string(wireB.GetObjectId())}));
}

TEST_F(ObjectRegistryTest, EndHooksRunAfterTheObjectUpdates) {
    std::vector<std::string> log;
    Singleton<ObjectRegistry>::Instance().AddTranslationEndHook([&] { log.push_back("hook"); });
    BeginPasteIdTranslation();
    Probe a(&log);
    EndPasteIdTranslation();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log.back(), "hook");
    EXPECT_FALSE(Singleton<ObjectRegistry>::Instance().IsTranslating());
    Singleton<ObjectRegistry>::Instance().ClearTranslationEndHooks();
}

TEST_F(ObjectRegistryTest, DestroyedHookHearsOfEveryObjectBeforeItsIdIsFreed) {
    std::vector<int> gone;
    ObjectRegistry& registry = Singleton<ObjectRegistry>::Instance();
    registry.AddObjectDestroyedHook([&](int id, Drawable* d) {
        EXPECT_EQ(GetObjectById(id), d); // still registered while the hook runs
        gone.push_back(id);
    });
    int id = 0;
    {
        Probe p;
        id = p.GetObjectId();
    }
    registry.ClearObjectDestroyedHooks();
    EXPECT_EQ(gone, std::vector<int>{id});
}

} // namespace

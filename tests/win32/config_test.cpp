// The settings against the real registry of the test prefix.
#include <gtest/gtest.h>

#include "categories.h"
#include "reg.h"
#include "test_support.h"
#include "settings_store.h"
#include "viewer_values.h"

namespace {

// Works on the global Settings and on one registry key, so each test starts with no key and with
// default values, whatever ran before it.
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteConfigKey();
        Settings.BlockSize = 6;
        Settings.FirstRun = true;
        Settings.Scheme.Colors = DefaultColors;
        Settings.Scheme.Bounds = DefaultBounds;
    }
    void TearDown() override {
        DeleteConfigKey();
        Settings.Scheme.Colors = DefaultColors;
        Settings.Scheme.Bounds = DefaultBounds;
    }

    // The cell is one pixel smaller than the block, so 6 gives 5. FirstRun is not compared here;
    // the callers check it themselves.
    static void ExpectDefaults() {
        EXPECT_EQ(Settings.BlockSize, 6);
        EXPECT_EQ(Settings.CellSize(), 5);
        EXPECT_EQ(Settings.Scheme.Colors, DefaultColors);
        EXPECT_EQ(Settings.Scheme.Bounds, DefaultBounds);
    }
};

TEST_F(ConfigTest, FirstStartCreatesTheKeyWithOnlyTheClearedFlag) {
    // Loading also writes: it returns the flag as true and stores 0 in the key, which is why the
    // second load below returns false.
    Settings = LoadConfiguration();
    EXPECT_TRUE(Settings.FirstRun);
    ExpectDefaults();
    const TRegValues values = ReadConfigValues();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values.at("FirstRun").Type, DWORD(REG_DWORD));
    EXPECT_EQ(values.at("FirstRun").Data, DWordBytes(0));

    Settings = LoadConfiguration();
    EXPECT_FALSE(Settings.FirstRun) << "the next start";
}

TEST_F(ConfigTest, AnyNonZeroFlagMeansFirstRunAndIsRewrittenAsZero) {
    for (uint32_t stored : {1u, 0xFFFFFFFFu, 2u}) {
        // Each load resets the stored flag to 0, so it has to be set again for every value.
        SetConfigValue("FirstRun", REG_DWORD, DWordBytes(stored));
        Settings = LoadConfiguration();
        EXPECT_TRUE(Settings.FirstRun) << stored;
        EXPECT_EQ(ReadConfigValues().at("FirstRun").Data, DWordBytes(0)) << stored;
    }
}

TEST_F(ConfigTest, BlockSizeIsClampedAndSetsTheCellSize) {
    // The limits are 4 and 32, and the stored number counts as signed: 0xFFFFFFFF is -1 and
    // becomes 4, not 32.
    const struct { std::vector<uint8_t> stored; int32_t blockSize; } cases[] = {
        {DWordBytes(3), 4}, {DWordBytes(0), 4}, {DWordBytes(uint32_t(-1)), 4}, {DWordBytes(33), 32},
        {DWordBytes(10), 10}, {QWordBytes(10), 6} /* too long for 4 bytes: the default */,
        {{12}, 12} /* shorter data: the rest of the item is 0 */,
    };
    for (const auto& c : cases) {
        SetConfigValue("BlockSize", REG_DWORD, c.stored);
        // A value that no case expects, so the result must come from the load and not from what
        // was in memory. The case that falls back to 6 shows that the default does not come from
        // here either.
        Settings.BlockSize = 0;
        Settings = LoadConfiguration();
        EXPECT_EQ(Settings.BlockSize, c.blockSize);
        EXPECT_EQ(Settings.CellSize(), c.blockSize - 1);
    }
}

TEST_F(ConfigTest, ValuesTooLongForTheirItemLeaveTheDefaults) {
    // Value names count from 1 and the arrays from 0, so Color2 is Colors[1]. A colour holds 4
    // bytes and a bound 8, so 12 and 16 bytes do not fit.
    SetConfigValue("Color2", REG_BINARY, std::vector<uint8_t>(12, 0x11));
    SetConfigValue("Range3", REG_BINARY, std::vector<uint8_t>(16, 0x22));
    Settings = LoadConfiguration();
    EXPECT_EQ(Settings.Scheme.Colors[1], DefaultColors[1]);
    EXPECT_EQ(Settings.Scheme.Bounds[2], DefaultBounds[2]);
}

TEST_F(ConfigTest, ShortRangeValuesFillOnlyTheirLowBytes) {
    // The bytes are little-endian: 34 12 reads as 0x1234, with the six missing high bytes as 0.
    SetConfigValue("Range1", REG_BINARY, {0x34, 0x12});
    SetConfigValue("Range2", REG_DWORD, DWordBytes(0x89ABCDEF));
    Settings = LoadConfiguration();
    EXPECT_EQ(Settings.Scheme.Bounds[0], 0x1234);
    // The four missing bytes are zeros and not a sign extension, so the bound is the positive
    // number 2309737967.
    EXPECT_EQ(Settings.Scheme.Bounds[1], 0x89ABCDEF);
}

TEST_F(ConfigTest, StoredTablesAreTakenAsTheyAre) {
    // Falling and negative bounds and repeated colours are loaded without sorting or correction,
    // so code that uses the tables cannot count on rising bounds.
    SetConfigValue("Range1", REG_QWORD, QWordBytes(3000));
    SetConfigValue("Range2", REG_QWORD, QWordBytes(2000));
    SetConfigValue("Range3", REG_QWORD, QWordBytes(uint64_t(-5)));
    SetConfigValue("Color1", REG_DWORD, DWordBytes(0x00123456));
    SetConfigValue("Color2", REG_DWORD, DWordBytes(0x00123456));
    SetConfigValue("Color6", REG_DWORD, DWordBytes(0xFF000001));
    SetConfigValue("Range6", REG_QWORD, QWordBytes(7));  // not a setting
    Settings = LoadConfiguration();
    EXPECT_EQ(Settings.Scheme.Bounds[0], 3000);
    EXPECT_EQ(Settings.Scheme.Bounds[1], 2000);
    EXPECT_EQ(Settings.Scheme.Bounds[2], -5);
    // The stored 7 has no effect: the last bound stays INT64_MAX.
    EXPECT_EQ(Settings.Scheme.Bounds[5], INT64_MAX);
    EXPECT_EQ(Settings.Scheme.Colors[0], 0x00123456u);
    EXPECT_EQ(Settings.Scheme.Colors[1], 0x00123456u);
    EXPECT_EQ(Settings.Scheme.Colors[5], 0xFF000001u);
}

TEST_F(ConfigTest, SaveWritesTheTwelveSettingsWithTheirTypes) {
    Settings.BlockSize = 10;
    Settings.Scheme.Colors = {1, 2, 3, 4, 5, 0xFF000006};
    // -1 checks that a negative bound is stored as its 64-bit two's complement. INT64_MAX - 1
    // differs from the last bound, so a mix-up of the two would show.
    Settings.Scheme.Bounds = {-1, 20, 30, 40, INT64_MAX - 1, INT64_MAX};
    SaveConfiguration(Settings);
    const TRegValues values = ReadConfigValues();
    // One block size, six colours and five ranges. Saving writes neither the first-run flag nor
    // the last bound.
    ASSERT_EQ(values.size(), 12u);
    EXPECT_EQ(values.count("FirstRun"), 0u);
    EXPECT_EQ(values.count("Range6"), 0u);
    EXPECT_EQ(values.at("BlockSize").Type, DWORD(REG_DWORD));
    EXPECT_EQ(values.at("BlockSize").Data, DWordBytes(10));
    for (int i = 0; i < CategoryCount; ++i) {
        const TRegValue& color = values.at("Color" + std::to_string(i + 1));
        EXPECT_EQ(color.Type, DWORD(REG_DWORD));
        EXPECT_EQ(color.Data, DWordBytes(Settings.Scheme.Colors[i]));
    }
    for (int i = 0; i < CategoryCount - 1; ++i) {
        const TRegValue& range = values.at("Range" + std::to_string(i + 1));
        EXPECT_EQ(range.Type, DWORD(REG_QWORD));
        EXPECT_EQ(range.Data, QWordBytes(uint64_t(Settings.Scheme.Bounds[i])));
    }

    // What was saved loads back.
    Settings.BlockSize = 6;
    // With the defaults back in memory, the comparisons below can only pass on values read from
    // the key.
    Settings.Scheme.Colors = DefaultColors;
    Settings.Scheme.Bounds = DefaultBounds;
    Settings = LoadConfiguration();
    EXPECT_EQ(Settings.BlockSize, 10);
    EXPECT_EQ(Settings.Scheme.Colors, (TCategoryColors{1, 2, 3, 4, 5, 0xFF000006}));
    EXPECT_EQ(Settings.Scheme.Bounds[4], INT64_MAX - 1);
}

// A key that cannot be made: a lasting key may not be created under a
// volatile one.
TEST_F(ConfigTest, UnopenableKeyKeepsTheDefaultsAndWritesNothing) {
    HKEY parent;
    // The volatile option counts only when the key is created; an existing key is simply opened as
    // it is. The OpenKey check below therefore confirms that the obstacle is really in place.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvo", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &parent, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(parent);
    ASSERT_EQ(OpenKey(HKEY_CURRENT_USER, ConfigKeyPath), nullptr) << "the key could be made after all";

    // Set to false so that the true expected below has to come from the load: with no usable key,
    // the start counts as a first run.
    Settings.FirstRun = false;
    Settings = LoadConfiguration();
    EXPECT_TRUE(Settings.FirstRun);
    ExpectDefaults();
    Settings.BlockSize = 12;
    SaveConfiguration(Settings);
    EXPECT_FALSE(ConfigKeyExists());
}

// A key whose security lets this user only read it.
TEST_F(ConfigTest, ReadOnlyKeyKeepsTheDefaultsAndWritesNothing) {
    SetConfigValue("BlockSize", REG_DWORD, DWordBytes(10));
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, ConfigKeyPath, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    // An ACL must be DWORD-aligned, which a plain byte array does not promise. 256 bytes are ample
    // for the single entry added below.
    alignas(8) BYTE aclBytes[256];
    auto* acl = reinterpret_cast<ACL*>(aclBytes);
    InitializeAcl(acl, sizeof aclBytes, ACL_REVISION);
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
    // The entry grants no right to set values, which makes the key read-only. DELETE is granted so
    // that TearDown can still remove the key.
    AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ | WRITE_DAC | DELETE, everyone);
    // The ACL pointer matters: a DACL that is present but null would grant everyone full access.
    SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE);
    ASSERT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor), ERROR_SUCCESS);
    // Access is checked when a key is opened, so this handle keeps its full rights. Only handles
    // opened from here on meet the new security.
    RegCloseKey(key);
    FreeSid(everyone);
    // OpenKey asks for write access too, so success here means that the restriction has no effect
    // and the test would prove nothing.
    if (HKEY writable = OpenKey(HKEY_CURRENT_USER, ConfigKeyPath)) {
        RegCloseKey(writable);
        GTEST_SKIP() << "this system does not enforce registry key security";
    }

    Settings.FirstRun = false;
    Settings = LoadConfiguration();
    EXPECT_TRUE(Settings.FirstRun);
    // The stored block size of 10 is readable, yet 6 is expected: a key that cannot be opened for
    // writing is not read at all.
    ExpectDefaults();
    SaveConfiguration(Settings);
    EXPECT_EQ(ReadConfigValues().size(), 1u) << "only the value set before";
}

}  // namespace

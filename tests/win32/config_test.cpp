// The settings against the real registry of the test prefix.
#include <gtest/gtest.h>

#include "categories.h"
#include "reg.h"
#include "test_support.h"
#include "settings_store.h"

namespace {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        DeleteConfigKey();
        BlockSize = 6;
        CellSize = 5;
        FirstRun = true;
        CategoryScheme.Colors = DefaultColors;
        CategoryScheme.Bounds = DefaultBounds;
    }
    void TearDown() override {
        DeleteConfigKey();
        CategoryScheme.Colors = DefaultColors;
        CategoryScheme.Bounds = DefaultBounds;
    }

    static void ExpectDefaults() {
        EXPECT_EQ(BlockSize, 6);
        EXPECT_EQ(CellSize, 5);
        EXPECT_EQ(CategoryScheme.Colors, DefaultColors);
        EXPECT_EQ(CategoryScheme.Bounds, DefaultBounds);
    }
};

TEST_F(ConfigTest, FirstStartCreatesTheKeyWithOnlyTheClearedFlag) {
    LoadConfiguration();
    EXPECT_TRUE(FirstRun);
    ExpectDefaults();
    const TRegValues values = ReadConfigValues();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values.at("FirstRun").Type, DWORD(REG_DWORD));
    EXPECT_EQ(values.at("FirstRun").Data, DWordBytes(0));

    LoadConfiguration();
    EXPECT_FALSE(FirstRun) << "the next start";
}

TEST_F(ConfigTest, AnyNonZeroFlagMeansFirstRunAndIsRewrittenAsZero) {
    for (uint32_t stored : {1u, 0xFFFFFFFFu, 2u}) {
        SetConfigValue("FirstRun", REG_DWORD, DWordBytes(stored));
        LoadConfiguration();
        EXPECT_TRUE(FirstRun) << stored;
        EXPECT_EQ(ReadConfigValues().at("FirstRun").Data, DWordBytes(0)) << stored;
    }
}

TEST_F(ConfigTest, BlockSizeIsClampedAndSetsTheCellSize) {
    const struct { std::vector<uint8_t> stored; int32_t blockSize; } cases[] = {
        {DWordBytes(3), 4}, {DWordBytes(0), 4}, {DWordBytes(uint32_t(-1)), 4}, {DWordBytes(33), 32},
        {DWordBytes(10), 10}, {QWordBytes(10), 6} /* too long for 4 bytes: the default */,
        {{12}, 12} /* shorter data: the rest of the item is 0 */,
    };
    for (const auto& c : cases) {
        SetConfigValue("BlockSize", REG_DWORD, c.stored);
        BlockSize = 0;
        LoadConfiguration();
        EXPECT_EQ(BlockSize, c.blockSize);
        EXPECT_EQ(CellSize, c.blockSize - 1);
    }
}

TEST_F(ConfigTest, ValuesTooLongForTheirItemLeaveTheDefaults) {
    SetConfigValue("Color2", REG_BINARY, std::vector<uint8_t>(12, 0x11));
    SetConfigValue("Range3", REG_BINARY, std::vector<uint8_t>(16, 0x22));
    LoadConfiguration();
    EXPECT_EQ(CategoryScheme.Colors[1], DefaultColors[1]);
    EXPECT_EQ(CategoryScheme.Bounds[2], DefaultBounds[2]);
}

TEST_F(ConfigTest, ShortRangeValuesFillOnlyTheirLowBytes) {
    SetConfigValue("Range1", REG_BINARY, {0x34, 0x12});
    SetConfigValue("Range2", REG_DWORD, DWordBytes(0x89ABCDEF));
    LoadConfiguration();
    EXPECT_EQ(CategoryScheme.Bounds[0], 0x1234);
    EXPECT_EQ(CategoryScheme.Bounds[1], 0x89ABCDEF);
}

TEST_F(ConfigTest, StoredTablesAreTakenAsTheyAre) {
    SetConfigValue("Range1", REG_QWORD, QWordBytes(3000));
    SetConfigValue("Range2", REG_QWORD, QWordBytes(2000));
    SetConfigValue("Range3", REG_QWORD, QWordBytes(uint64_t(-5)));
    SetConfigValue("Color1", REG_DWORD, DWordBytes(0x00123456));
    SetConfigValue("Color2", REG_DWORD, DWordBytes(0x00123456));
    SetConfigValue("Color6", REG_DWORD, DWordBytes(0xFF000001));
    SetConfigValue("Range6", REG_QWORD, QWordBytes(7));  // not a setting
    LoadConfiguration();
    EXPECT_EQ(CategoryScheme.Bounds[0], 3000);
    EXPECT_EQ(CategoryScheme.Bounds[1], 2000);
    EXPECT_EQ(CategoryScheme.Bounds[2], -5);
    EXPECT_EQ(CategoryScheme.Bounds[5], INT64_MAX);
    EXPECT_EQ(CategoryScheme.Colors[0], 0x00123456u);
    EXPECT_EQ(CategoryScheme.Colors[1], 0x00123456u);
    EXPECT_EQ(CategoryScheme.Colors[5], 0xFF000001u);
}

TEST_F(ConfigTest, SaveWritesTheTwelveSettingsWithTheirTypes) {
    BlockSize = 10;
    CategoryScheme.Colors = {1, 2, 3, 4, 5, 0xFF000006};
    CategoryScheme.Bounds = {-1, 20, 30, 40, INT64_MAX - 1, INT64_MAX};
    SaveConfiguration();
    const TRegValues values = ReadConfigValues();
    ASSERT_EQ(values.size(), 12u);
    EXPECT_EQ(values.count("FirstRun"), 0u);
    EXPECT_EQ(values.count("Range6"), 0u);
    EXPECT_EQ(values.at("BlockSize").Type, DWORD(REG_DWORD));
    EXPECT_EQ(values.at("BlockSize").Data, DWordBytes(10));
    for (int i = 0; i < CategoryCount; ++i) {
        const TRegValue& color = values.at("Color" + std::to_string(i + 1));
        EXPECT_EQ(color.Type, DWORD(REG_DWORD));
        EXPECT_EQ(color.Data, DWordBytes(CategoryScheme.Colors[i]));
    }
    for (int i = 0; i < CategoryCount - 1; ++i) {
        const TRegValue& range = values.at("Range" + std::to_string(i + 1));
        EXPECT_EQ(range.Type, DWORD(REG_QWORD));
        EXPECT_EQ(range.Data, QWordBytes(uint64_t(CategoryScheme.Bounds[i])));
    }

    // What was saved loads back.
    BlockSize = 6;
    CategoryScheme.Colors = DefaultColors;
    CategoryScheme.Bounds = DefaultBounds;
    LoadConfiguration();
    EXPECT_EQ(BlockSize, 10);
    EXPECT_EQ(CategoryScheme.Colors, (TCategoryColors{1, 2, 3, 4, 5, 0xFF000006}));
    EXPECT_EQ(CategoryScheme.Bounds[4], INT64_MAX - 1);
}

// A key that cannot be made: a lasting key may not be created under a
// volatile one.
TEST_F(ConfigTest, UnopenableKeyKeepsTheDefaultsAndWritesNothing) {
    HKEY parent;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvo", 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                              nullptr, &parent, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(parent);
    ASSERT_EQ(OpenKey(HKEY_CURRENT_USER, ConfigKeyPath), nullptr) << "the key could be made after all";

    FirstRun = false;
    LoadConfiguration();
    EXPECT_TRUE(FirstRun);
    ExpectDefaults();
    BlockSize = 12;
    SaveConfiguration();
    EXPECT_FALSE(ConfigKeyExists());
}

// A key whose security lets this user only read it.
TEST_F(ConfigTest, ReadOnlyKeyKeepsTheDefaultsAndWritesNothing) {
    SetConfigValue("BlockSize", REG_DWORD, DWordBytes(10));
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, ConfigKeyPath, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    alignas(8) BYTE aclBytes[256];
    auto* acl = reinterpret_cast<ACL*>(aclBytes);
    InitializeAcl(acl, sizeof aclBytes, ACL_REVISION);
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
    AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ | WRITE_DAC | DELETE, everyone);
    SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE);
    ASSERT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor), ERROR_SUCCESS);
    RegCloseKey(key);
    FreeSid(everyone);
    if (HKEY writable = OpenKey(HKEY_CURRENT_USER, ConfigKeyPath)) {
        RegCloseKey(writable);
        GTEST_SKIP() << "this system does not enforce registry key security";
    }

    FirstRun = false;
    LoadConfiguration();
    EXPECT_TRUE(FirstRun);
    ExpectDefaults();
    SaveConfiguration();
    EXPECT_EQ(ReadConfigValues().size(), 1u) << "only the value set before";
}

}  // namespace

// The header a scan writes: its exact bytes, and what --resume reads back.
#include <gtest/gtest.h>

#include "code_pages.h"
#include "scan_header.h"

namespace {

// The two sizes agree: 976773168 sectors of 512 bytes are 500107862016 bytes. Tests that change a
// field start from this complete header.
TScanHeader SampleHeader() {
    TScanHeader header;
    header.Model = "НМД-3500АС";
    header.Serial = "7Ф3К-00912";
    header.Device = "/dev/sdb";
    header.SizeSectors = 976773168;
    header.SizeBytes = 500107862016;
    header.LogicalSector = 512;
    header.PhysicalSector = 4096;
    header.BlockSectors = 256;
    header.Start = "25.12.2026 20:41:07";
    header.End = "25.12.2026 22:03:55";
    header.UnreadableBlocks = 2;
    header.Program = "zelkscan 1.08";
    return header;
}

const char* const SampleLines =
    "Диск: НМД-3500АС\r\n"
    "Серийный номер: 7Ф3К-00912\r\n"
    "Устройство: /dev/sdb\r\n"
    "Размер: 976773168 секторов, 500107862016 байт\r\n"
    "Сектор: логический 512 байт, физический 4096 байт\r\n"
    "Блок: 256 секторов\r\n"
    "Начало: 25.12.2026 20:41:07\r\n"
    "Конец: 25.12.2026 22:03:55\r\n"
    "Нечитаемых блоков: 2\r\n"
    "Программа: zelkscan 1.08\r\n";

TEST(ScanHeader, IsItsLinesInCp866PaddedToFourKilobytes) {
    const std::string block = ScanHeaderBlock(SampleHeader());
    ASSERT_EQ(block.size(), 4096u);
    // These four bytes are 4096 in little-endian order. The length is given because the literal
    // holds zero bytes, at the first of which it would otherwise end.
    EXPECT_EQ(block.substr(0, 4), std::string("\x00\x10\x00\x00", 4));
    // The length has to be that of the converted text: a Cyrillic letter takes two bytes in UTF-8
    // but one in code page 866.
    const std::string text = Cp866FromUtf8(SampleLines);
    EXPECT_EQ(block.substr(4, text.size()), text);
    EXPECT_EQ(block.substr(4 + text.size()), std::string(4096 - 4 - text.size(), ' '));
    // Checks one byte against a fixed value, since the comparison above relies on the same
    // conversion function for what it expects.
    EXPECT_EQ(static_cast<unsigned char>(block[4]), 0x84u);  // "Д" in code page 866
}

TEST(ScanHeader, MarksAnInterruptedScanAndAnEmptyEnd) {
    TScanHeader header = SampleHeader();
    header.End.clear();
    header.Interrupted = true;
    const std::string text = ScanHeaderText(header);
    // The end line stays, with an empty value, and the interruption has its own line between it
    // and the count of unreadable blocks.
    EXPECT_NE(text.find("\r\nКонец: \r\nПрервана: да\r\nНечитаемых"), std::string::npos) << text;
}

// What the readers give back (the text trimmed) parses into the same fields.
TEST(ScanHeader, ParsesBackWhatItWrote) {
    for (bool interrupted : {false, true}) {
        TScanHeader written = SampleHeader();
        written.Interrupted = interrupted;
        written.End = interrupted ? "" : written.End;
        // Goes through code page 866 and back, as a stored header does, so a character lost on the
        // way would show in the fields.
        std::string text = Utf8FromCp866(Cp866FromUtf8(ScanHeaderText(written)));
        text.erase(text.find_last_not_of("\r\n ") + 1);
        TScanHeader read;
        ASSERT_TRUE(ParseScanHeader(text, read));
        EXPECT_EQ(read.Model, written.Model);
        EXPECT_EQ(read.Serial, written.Serial);
        EXPECT_EQ(read.SizeBytes, written.SizeBytes);
        EXPECT_EQ(read.SizeSectors, written.SizeSectors);
        EXPECT_EQ(read.PhysicalSector, 4096u);
        EXPECT_EQ(read.BlockSectors, 256u);
        EXPECT_EQ(read.Start, written.Start);
        EXPECT_EQ(read.End, written.End);
        EXPECT_EQ(read.Interrupted, interrupted);
        EXPECT_EQ(read.UnreadableBlocks, 2u);
        // An empty string means that the two headers match.
        EXPECT_TRUE(HeaderMismatch(read, written).empty());
    }
}

TEST(ScanHeader, RefusesTextsThatAreNotItsOwn) {
    const std::string good = ScanHeaderText(SampleHeader());
    const auto without = [&](const std::string& line) {
        std::string text = good;
        // The line is given with its line break, so no blank line is left behind. If the text did
        // not hold the line, find would give npos and erase would throw, so a case cannot pass by
        // removing nothing.
        text.erase(text.find(line), line.size());
        return text;
    };
    // An empty text, another layout's header, and its own header without the block line or the
    // disk line.
    for (const std::string& text :
         {std::string(), std::string("Накопитель: НМД-3500АС\r\nМодель: НМД-3500АС"), without("Блок: 256 секторов\r\n"),
          without("Диск: НМД-3500АС\r\n")}) {
        TScanHeader header;
        EXPECT_FALSE(ParseScanHeader(text, header)) << text;
    }
    std::string badNumber = good;
    // Searching with the unit finds the block line, and only the three digits change. The leading
    // 2 is still a digit, so the parser has to check the whole number and not stop at the x.
    badNumber.replace(badNumber.find("256 секторов"), 3, "2x6");
    TScanHeader header;
    EXPECT_FALSE(ParseScanHeader(badNumber, header));
}

// A model or serial the system gave keeps the header's lines one a line
// and within its 4096 bytes, and a resume of the same disk still matches.
TEST(ScanHeader, OddValuesStayOnTheirLine) {
    TScanHeader header = SampleHeader();
    // The model tries to start a line of its own with a false end time, carries an escape
    // character, and at over 5000 characters is longer than the whole header block.
    header.Model = "Диск\r\nКонец: подделка\x1B[31m" + std::string(5000, 'M');
    header.Serial = "S\tN ™";
    const std::string text = ScanHeaderText(header);
    EXPECT_EQ(text.find("\r\nКонец: подделка"), std::string::npos);
    // 4092 is what the 4096-byte block leaves after its first four bytes.
    EXPECT_LT(Cp866FromUtf8(text).size(), 4092u);
    std::string stored = Utf8FromCp866(Cp866FromUtf8(text));
    stored.erase(stored.find_last_not_of("\r\n ") + 1);
    TScanHeader read;
    ASSERT_TRUE(ParseScanHeader(stored, read));
    // The tab has become a space, and the trade mark sign, which code page 866 lacks, a question
    // mark.
    EXPECT_EQ(read.Serial, "S N ?");
    // The stored values differ from the raw ones here, so the comparison has to allow for what
    // storing does to a value.
    EXPECT_TRUE(HeaderMismatch(read, header).empty()) << HeaderMismatch(read, header);
    TScanHeader other = header;
    other.Model = "X\x1B[2J";
    // A model that really differs is named in the message with its escape character spelled out as
    // text.
    EXPECT_NE(HeaderMismatch(read, other).find("«X\\x1B[2J»"), std::string::npos) << HeaderMismatch(read, other);
}

}  // namespace

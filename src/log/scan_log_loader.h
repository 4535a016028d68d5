#pragma once
// Reading the open log: checks LogFile's bytes and publishes the log state.

// Parses LogFile; on success publishes LogHeaderText, LogRecords and
// RecordCount and recounts the categories. A file that is not a valid log
// raises the corrupt-log Exception naming LogFileName and changes nothing.
void ParseScanLog();

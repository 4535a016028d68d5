/*
 * Builds the message texts about the device, the log and the stop event by joining Russian
 * phrases, quoted names and the caller's reason. The functions keep no state and report nothing
 * themselves: the caller gets a string to show or raise. Where there is a reason, it goes on a
 * line of its own after the phrase.
 */
#include "scan_messages.h"

namespace {

// Returns a std::string, so the callers can join literals to it with +. Quotes inside the path are
// not escaped.
std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

std::string DeviceOpenFailedText(const std::string& device, const std::string& reason) {
    return "Не удалось открыть диск " + Quoted(device) + "\n" + reason;
}

std::string EmptyDeviceText(const std::string& device) {
    return "Диск " + Quoted(device) + " пуст: на нём нет ни одного сектора";
}

std::string DeviceGoneText(const std::string& device, const std::string& reason) {
    return "Диск " + Quoted(device) + " пропал во время проверки; записи до него сохранены в логе\n" + reason;
}

std::string LogExistsText(const std::string& log) {
    return "Лог " + Quoted(log) +
           " уже есть и не перезаписывается: --resume продолжит в нём прерванную проверку, для новой нужен другой "
           "файл";
}

std::string LogOpenFailedText(const std::string& log, const std::string& reason) {
    return "Не удалось открыть лог " + Quoted(log) + "\n" + reason;
}

std::string LogReadFailedText(const std::string& log, const std::string& reason) {
    return "Не удалось прочитать лог " + Quoted(log) + "\n" + reason;
}

std::string LogWriteFailedText(const std::string& log, const std::string& reason) {
    return "Не удалось записать лог " + Quoted(log) + "\n" + reason;
}

std::string LogOnDeviceText(const std::string& log, const std::string& device) {
    return "Лог " + Quoted(log) + " лежит на проверяемом диске " + Quoted(device) +
           ": запись на диск во время проверки исказила бы её время; нужен лог на другом диске";
}

// These have external linkage because the header included above declares them extern; without it a
// const at namespace scope would be private to this unit.
const char* const FolderNotDiskReason = "Это папка, а не диск и не файл образа";
const char* const LogShorterReason = "Файл короче, чем был";

std::string StopEventFailedText(const std::string& event, const std::string& reason) {
    return "Не удалось открыть событие остановки " + Quoted(event) + "\n" + reason;
}

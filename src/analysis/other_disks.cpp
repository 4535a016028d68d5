/*
 * Judges two scans by their common blocks first and their LBA steps second; the message picks its
 * reason in the same order.
 */
#include "other_disks.h"

bool PlainlyDifferentDisks(const TDiskSigns& signs) {
    if (signs.Both == 0) return true;
    return signs.OldStep.Known && signs.NewStep.Known && signs.OldStep.Step != signs.NewStep.Step;
}

std::string OtherDisksText(const std::string& oldPath, const std::string& newPath, const TDiskSigns& signs) {
    // Known is not checked here: with Both above 0 the steps are meaningful only after
    // PlainlyDifferentDisks returned true.
    return "Логи \"" + oldPath + "\" и \"" + newPath + "\", похоже, сняты с разных дисков: " +
           (signs.Both == 0 ? std::string("у них нет ни одного общего LBA")
                            : "шаг LBA в них разный (" + std::to_string(signs.OldStep.Step) + " и " +
                                  std::to_string(signs.NewStep.Step) + ")") +
           ".";
}

/*
 * Saves the current settings on construction and puts them back on destruction, so nested guards
 * must end in reverse order.
 */
#pragma once

#include "core/FormatSettings.h"

// Restores the process-wide format settings when a test ends.
class FormatSettingsGuard {
public:
    FormatSettingsGuard() : saved_(FormatSettings::current()) {}
    // Delegating first saves the old settings before the replacement takes their place.
    explicit FormatSettingsGuard(const FormatSettings &replacement) : FormatSettingsGuard()
    {
        FormatSettings::setCurrent(replacement);
    }
    ~FormatSettingsGuard() { FormatSettings::setCurrent(saved_); }
    FormatSettingsGuard(const FormatSettingsGuard &) = delete;
    FormatSettingsGuard &operator=(const FormatSettingsGuard &) = delete;

private:
    FormatSettings saved_;
};

// Where the system settings that the kernel half cannot answer by itself come
// from: the printer part of the layer registers a provider for "windows" /
// "device" and "devices"; without one those settings read as absent.
#pragma once

#include "platform/wintypes.h"

// Answers one system setting into out (at most size - 1 characters, terminated).
// A null key asks for the key list of the section, each key zero-terminated
// and the list ended by a second zero. Returns the number of characters
// written (not counting the last terminator), or -1 when the provider has no
// such setting, in which case the caller's default applies.
typedef int (*CWSystemSettingProvider)(const char *section, const char *key, char *out, int size);

// Installs the provider (0 removes it). It is asked only for the sections
// "windows" and "devices".
void cwSetSystemSettingProvider(CWSystemSettingProvider provider);

// The strings the palette code reads, registered as the program's string
// table for the colour tests, with the fixed-point routines set up.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/fixedat.h"
#include "platform/resource.h"

inline const std::vector<CWStringResource> &paletteTestStrings() {
    static const std::vector<CWStringResource> strings = {
        {22, "C.0,Y.0,M.0,K.0"}, {131, "Standard"},    {160, "000 000 000"}, {161, "255 255 255"},
        {162, "255 000 000"},    {163, "000 255 000"}, {164, "000 000 255"}, {165, "000 255 255"},
        {166, "255 000 255"},    {167, "255 255 000"}, {168, "128 128 128"}, {169, "192 192 192"},
        {170, "128 000 000"},    {171, "000 128 000"}, {172, "000 000 128"}, {173, "000 128 128"},
        {174, "128 000 128"},    {175, "128 128 000"}};
    return strings;
}

// Registers strings (the palette strings unless told otherwise) for one test
// and puts the previous tables back afterwards.
class PaletteStringsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        InitFixed(1);
        const CWResourceTables *before = cwResources();
        hadTables = before != nullptr;
        if (before)
            saved = *before;
        useStrings(paletteTestStrings());
    }
    void TearDown() override { cwRegisterResources(hadTables ? &saved : nullptr); }
    void useStrings(const std::vector<CWStringResource> &strings) {
        current = strings;
        CWResourceTables t{};
        t.strings = current.data();
        t.stringCount = (int)current.size();
        cwRegisterResources(&t);
    }
    std::vector<CWStringResource> current;
    CWResourceTables saved{};
    bool hadTables = false;
};

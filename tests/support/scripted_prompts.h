#pragma once
// A ScriptedPrompter whose failures (an unexpected prompt, an answer never asked for) fail the
// running test through GoogleTest instead of aborting.

#include <gtest/gtest.h>

#include "support/scripted_prompter.h"

namespace tarnwell::test {

inline app::ScriptedPrompter::FailureHandler FailTest() {
    return [](const QString& what) { ADD_FAILURE() << "prompter: " << what.toStdString(); };
}

}  // namespace tarnwell::test

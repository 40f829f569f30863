#include "model/reaction.h"

#include <gtest/gtest.h>

#include "support/reaction_rig.h"

#include <gtest/gtest.h>
#include "core/collection/MediaTypes.h"
TEST(MediaTypes, placeholder) { EXPECT_EQ(korimba::kMediaTypes.size(), 33u); }

/*
 * The indented, spaced include is still an ordinary directive; Task is empty.
 */
#pragma once
  #  include "platform/net/cookies/Jar.h"
struct Task {};

/*
 * Includes http/Request.h from its own tree, then declares an empty Loose.
 */
#pragma once
#include "platform/net/http/Request.h"
struct Loose {};

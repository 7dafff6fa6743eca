/*
 * Pulls in the cookie, picture and other http headers, then declares an empty Request.
 */
#pragma once
#include "platform/net/cookies/Jar.h"
#include "platform/net/pictures/Size.h"
#include "platform/net/http/Other.h"
struct Request {};

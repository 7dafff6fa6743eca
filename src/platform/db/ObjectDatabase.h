#pragma once

// The object database: handles, objects, lists, queries and thread-safe references.
#include "platform/db/Configuration.h"
#include "platform/db/Database.h"
#include "platform/db/Error.h"
#include "platform/db/List.h"
#include "platform/db/Object.h"
#include "platform/db/Results.h"
#include "platform/db/ThreadSafeReference.h"

/*
 * Declares an empty Other type, included once per translation unit.
 */
#pragma once
struct Other {};

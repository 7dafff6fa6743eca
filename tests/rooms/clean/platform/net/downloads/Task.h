/*
 * Declares an empty Task type, included once per translation unit.
 */
#pragma once
struct Task {};

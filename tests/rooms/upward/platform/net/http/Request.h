/*
 * Declares an empty Request type, included once per translation unit.
 */
#pragma once
struct Request {};

/*
 * Declares an empty Size type, included once per translation unit.
 */
#pragma once
struct Size {};

/*
 * Declares an empty Jar type, included once per translation unit.
 */
#pragma once
struct Jar {};

#pragma once
struct Jar {};

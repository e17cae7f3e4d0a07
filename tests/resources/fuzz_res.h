/*
 * fuzz_res.h - one run of every reader of compiled resources over one
 * input: the .res parser, then each entry's bytes through the string
 * block, icon group, icon image and version block readers.
 */
#ifndef TESTS_RESOURCES_FUZZ_RES_H
#define TESTS_RESOURCES_FUZZ_RES_H

#include <cstddef>
#include <cstdint>

void ReadAllResources(const uint8_t *data, size_t size);

#endif

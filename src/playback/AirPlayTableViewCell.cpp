/*
 * Builds a default-style cell that owns its volume view from construction.
 */
#include "playback/AirPlayTableViewCell.h"

AirPlayTableViewCell::AirPlayTableViewCell(std::string reuseIdentifier)
    : TableViewCell(Style::defaultStyle, std::move(reuseIdentifier)), volumeView_(std::make_unique<media::VolumeView>()) {}

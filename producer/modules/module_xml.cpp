// The four module documents. Each describes the identification,
// enumeration and buffer handling features of its module over the register
// addresses the framework's module register maps serve.
#include "module_xml.h"

namespace GenTLCore {
namespace qz_depth_engine {

const char* const systemXmlFileName = "Tarvello_depth_engine_System_1_0_0_210317095550.xml";
const char* const interfaceXmlFileName = "Tarvello_depth_engine_Interface_1_0_0_210317095550.xml";
const char* const deviceXmlFileName = "Tarvello_depth_engine_Localdevice_1_0_0_210317095550.xml";
const char* const streamXmlFileName = "Tarvello_depth_engine_Datastream_1_0_0_210317095550.xml";

namespace {
const char* const kSystem = R"QZXML(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription xmlns="http://www.genicam.org/GenApi/Version_1_1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="http://www.genicam.org/GenApi/Version_1_1 http://www.genicam.org/GenApi/GenApiSchema_Version_1_1.xsd" ModelName="TLSystem" VendorName="Tarvello" StandardNameSpace="None" SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0" ProductGuid="3c6f0d52-8e41-4b7a-9d15-6a2e7f4c0b93" VersionGuid="a1d3e5f7-1b2c-4d6e-8f90-1a2b3c4d5e01">
  <Category Name="Root" NameSpace="Standard">
    <Visibility>Beginner</Visibility>
    <pFeature>SystemInformation</pFeature>
    <pFeature>InterfaceEnumeration</pFeature>
  </Category>
  <Category Name="SystemInformation" NameSpace="Standard">
    <ToolTip>Category that contains all System Information features of the System module.</ToolTip>
    <Description>Category that contains all System Information features of the System module.</Description>
    <DisplayName>System Information</DisplayName>
    <Visibility>Beginner</Visibility>
    <pFeature>TLID</pFeature>
    <pFeature>TLVendorName</pFeature>
    <pFeature>TLModelName</pFeature>
    <pFeature>TLVersion</pFeature>
    <pFeature>TLFileName</pFeature>
    <pFeature>TLDisplayName</pFeature>
    <pFeature>TLPath</pFeature>
    <pFeature>GenTLVersionMajor</pFeature>
    <pFeature>GenTLVersionMinor</pFeature>
  </Category>
  <Category Name="InterfaceEnumeration" NameSpace="Standard">
    <ToolTip>Category that contains all Interface Enumeration features of the System module.</ToolTip>
    <Description>Category that contains all Interface Enumeration features of the System module.</Description>
    <DisplayName>Interface Enumeration</DisplayName>
    <Visibility>Beginner</Visibility>
    <pFeature>InterfaceUpdateList</pFeature>
    <pFeature>InterfaceSelector</pFeature>
    <pFeature>InterfaceID</pFeature>
  </Category>
  <String Name="TLID" NameSpace="Standard">
    <ToolTip>Unique identifier of the GenTL Producer.</ToolTip>
    <Description>Unique identifier of the GenTL Producer.</Description>
    <DisplayName>TL ID</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>TLID_Val</pValue>
  </String>
  <String Name="TLVendorName" NameSpace="Standard">
    <ToolTip>Name of the GenTL Producer vendor.</ToolTip>
    <Description>Name of the GenTL Producer vendor.</Description>
    <DisplayName>TL Vendor Name  </DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>TLVendorName_Val</pValue>
  </String>
  <String Name="TLModelName" NameSpace="Standard">
    <ToolTip>Name of the GenTL Producer to distinguish different kinds of GenTL Producer implementations from one vendor.</ToolTip>
    <Description>Name of the GenTL Producer to distinguish different kinds of GenTL Producer implementations from one vendor.</Description>
    <DisplayName>TL Model Name</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>TLModelName_Val</pValue>
  </String>
  <String Name="TLVersion" NameSpace="Standard">
    <ToolTip>Vendor specific version string.</ToolTip>
    <Description>Vendor specific version string.</Description>
    <DisplayName>TL Version</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>TLVersion_Val</pValue>
  </String>
  <String Name="TLFileName" NameSpace="Standard">
    <ToolTip>Filename including extension of the GenTL Producer.</ToolTip>
    <Description>Filename including extension of the GenTL Producer.</Description>
    <DisplayName>TL File Name</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>TLFileName_Val</pValue>
  </String>
  <String Name="TLDisplayName" NameSpace="Standard">
    <ToolTip>User readable name of the GenTL Producer.</ToolTip>
    <Description>User readable name of the GenTL Producer.</Description>
    <DisplayName>TL Display Name</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>TLDisplayName_Val</pValue>
  </String>
  <String Name="TLPath" NameSpace="Standard">
    <ToolTip>Full path to the GenTL Producer including filename and extension.</ToolTip>
    <Description>Full path to the GenTL Producer including filename and extension.</Description>
    <DisplayName>TL Path</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>TLPath_Val</pValue>
  </String>
  <Integer Name="GenTLVersionMajor" NameSpace="Standard">
    <ToolTip>Major version number of the GenTL specification the GenTL Producer implementation complies with.</ToolTip>
    <Description>Major version number of the GenTL specification the GenTL Producer implementation complies with.</Description>
    <DisplayName>GenTL Version Major</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>GenTLVersionMajor_Val</pValue>
  </Integer>
  <Integer Name="GenTLVersionMinor" NameSpace="Standard">
    <ToolTip>Minor version number of the GenTL specification the GenTL Producer implementation complies with.</ToolTip>
    <Description>Minor version number of the GenTL specification the GenTL Producer implementation complies with.</Description>
    <DisplayName>GenTL Version Minor</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>GenTLVersionMinor_Val</pValue>
  </Integer>
  <Command Name="InterfaceUpdateList" NameSpace="Standard">
    <ToolTip>Updates the internal list of the interfaces.</ToolTip>
    <Description>Updates the internal list of the interfaces.</Description>
    <DisplayName>Interface Update List</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>InterfaceUpdateList_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <Integer Name="InterfaceSelector" NameSpace="Standard">
    <ToolTip>Selector for the different GenTL Producer interfaces.</ToolTip>
    <Description>Selector for the different GenTL Producer interfaces.</Description>
    <DisplayName>Interface Selector</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>InterfaceSelector_Val</pValue>
    <pSelected>InterfaceID</pSelected>
  </Integer>
  <String Name="InterfaceID" NameSpace="Standard">
    <ToolTip>GenTL Producer wide unique identifier of the selected interface.</ToolTip>
    <Description>GenTL Producer wide unique identifier of the selected interface.</Description>
    <DisplayName>Interface ID </DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>InterfaceID_Val</pValue>
  </String>
  <StringReg Name="TLID_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0</Address>
    <Length>512</Length>
    <AccessMode>RO</AccessMode>
    <pPort>TLPort</pPort>
  </StringReg>
  <StringReg Name="TLPath_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x200</Address>
    <Length>512</Length>
    <AccessMode>RO</AccessMode>
    <pPort>TLPort</pPort>
  </StringReg>
  <StringReg Name="TLVendorName_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x400</Address>
    <Length>32</Length>
    <AccessMode>RO</AccessMode>
    <pPort>TLPort</pPort>
  </StringReg>
  <StringReg Name="TLModelName_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x420</Address>
    <Length>32</Length>
    <AccessMode>RO</AccessMode>
    <pPort>TLPort</pPort>
  </StringReg>
  <StringReg Name="TLFileName_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x440</Address>
    <Length>32</Length>
    <AccessMode>RO</AccessMode>
    <pPort>TLPort</pPort>
  </StringReg>
  <StringReg Name="TLDisplayName_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x460</Address>
    <Length>32</Length>
    <AccessMode>RO</AccessMode>
    <pPort>TLPort</pPort>
  </StringReg>
  <StringReg Name="TLVersion_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x480</Address>
    <Length>16</Length>
    <AccessMode>RO</AccessMode>
    <pPort>TLPort</pPort>
  </StringReg>
  <IntReg Name="GenTLVersionMajor_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x490</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>TLPort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="GenTLVersionMinor_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x494</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>TLPort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="InterfaceUpdateList_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x10000000</Address>
    <Length>4</Length>
    <AccessMode>WO</AccessMode>
    <pPort>TLPort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="NrInterfaces_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x10000004</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>TLPort</pPort>
    <Cachable>NoCache</Cachable>
    <pInvalidator>InterfaceUpdateList_Val</pInvalidator>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="InterfaceSelector_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x10000008</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>TLPort</pPort>
    <Cachable>NoCache</Cachable>
    <pInvalidator>InterfaceUpdateList_Val</pInvalidator>
    <pInvalidator>NrInterfaces_Val</pInvalidator>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <StringReg Name="InterfaceID_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x10000010</Address>
    <Length>128</Length>
    <AccessMode>RO</AccessMode>
    <pPort>TLPort</pPort>
    <Cachable>NoCache</Cachable>
    <pInvalidator>InterfaceSelector_Val</pInvalidator>
  </StringReg>
  <Port Name="TLPort" NameSpace="Standard"/>
</RegisterDescription>
)QZXML";

const char* const kInterface = R"QZXML(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription xmlns="http://www.genicam.org/GenApi/Version_1_1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="http://www.genicam.org/GenApi/Version_1_1 http://www.genicam.org/GenApi/GenApiSchema_Version_1_1.xsd" ModelName="TLInterface" VendorName="Tarvello" StandardNameSpace="None" SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0" ProductGuid="3c6f0d52-8e41-4b7a-9d15-6a2e7f4c0b93" VersionGuid="a1d3e5f7-1b2c-4d6e-8f90-1a2b3c4d5e02">
  <Category Name="Root" NameSpace="Standard">
    <Visibility>Beginner</Visibility>
    <pFeature>InterfaceInformation</pFeature>
    <pFeature>DeviceEnumeration</pFeature>
  </Category>
  <Category Name="InterfaceInformation" NameSpace="Standard">
    <ToolTip>Category that contains all Interface Information features of the Interface module.</ToolTip>
    <Description>Category that contains all Interface Information features of the Interface module.</Description>
    <DisplayName>Interface Information</DisplayName>
    <Visibility>Beginner</Visibility>
    <pFeature>InterfaceID</pFeature>
    <pFeature>InterfaceDisplayName</pFeature>
  </Category>
  <Category Name="DeviceEnumeration" NameSpace="Standard">
    <ToolTip>Category that contains all Device Enumeration features of the Interface module.</ToolTip>
    <Description>Category that contains all Device Enumeration features of the Interface module.</Description>
    <DisplayName>Device Enumeration</DisplayName>
    <Visibility>Beginner</Visibility>
    <pFeature>DeviceUpdateList</pFeature>
    <pFeature>DeviceSelector</pFeature>
    <pFeature>DeviceID</pFeature>
    <pFeature>DeviceVendorName</pFeature>
    <pFeature>DeviceModelName</pFeature>
    <pFeature>DeviceSerialNumber</pFeature>
  </Category>
  <String Name="InterfaceID" NameSpace="Standard">
    <ToolTip>GenTL Producer wide unique identifier of the selected interface.</ToolTip>
    <Description>GenTL Producer wide unique identifier of the selected interface.</Description>
    <DisplayName>Interface ID </DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>InterfaceID_Val</pValue>
  </String>
  <String Name="InterfaceDisplayName" NameSpace="Standard">
    <ToolTip>User readable name of the selected interface.</ToolTip>
    <Description>User readable name of the selected interface.</Description>
    <DisplayName>Interface Display Name</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>InterfaceDisplayName_Val</pValue>
  </String>
  <Command Name="DeviceUpdateList" NameSpace="Standard">
    <ToolTip>Updates the internal list of the devices.</ToolTip>
    <Description>Updates the internal list of the devices.</Description>
    <DisplayName>Device Update List</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>DeviceUpdateList_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <Integer Name="DeviceSelector" NameSpace="Standard">
    <ToolTip>Selector for the different devices on this interface.</ToolTip>
    <Description>Selector for the different devices on this interface.</Description>
    <DisplayName>Device Selector</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>DeviceSelector_Val</pValue>
    <pSelected>DeviceID</pSelected>
    <pSelected>DeviceVendorName</pSelected>
    <pSelected>DeviceModelName</pSelected>
    <pSelected>DeviceSerialNumber</pSelected>
  </Integer>
  <String Name="DeviceID" NameSpace="Standard">
    <ToolTip>Interface wide unique identifier of the selected device.</ToolTip>
    <Description>Interface wide unique identifier of the selected device.</Description>
    <DisplayName>Device ID </DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>DeviceID_Val</pValue>
  </String>
  <String Name="DeviceVendorName" NameSpace="Standard">
    <ToolTip>Name of the device vendor.</ToolTip>
    <Description>Name of the device vendor.</Description>
    <DisplayName>Device Vendor Name  </DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>DeviceVendorName_Val</pValue>
  </String>
  <String Name="DeviceModelName" NameSpace="Standard">
    <ToolTip>Name of the device model.</ToolTip>
    <Description>Name of the device model.</Description>
    <DisplayName>Device Model Name</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>DeviceModelName_Val</pValue>
  </String>
  <String Name="DeviceSerialNumber" NameSpace="Standard">
    <ToolTip>Serial number of the remote device.</ToolTip>
    <Description>Serial number of the remote device.</Description>
    <DisplayName>Device Serial Number</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>DeviceSerialNumber_Val</pValue>
  </String>
  <StringReg Name="InterfaceID_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0</Address>
    <Length>128</Length>
    <AccessMode>RO</AccessMode>
    <pPort>InterfacePort</pPort>
  </StringReg>
  <StringReg Name="InterfaceDisplayName_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x80</Address>
    <Length>128</Length>
    <AccessMode>RO</AccessMode>
    <pPort>InterfacePort</pPort>
  </StringReg>
  <IntReg Name="DeviceUpdateList_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x10000000</Address>
    <Length>4</Length>
    <AccessMode>WO</AccessMode>
    <pPort>InterfacePort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="NrDevices_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x10000004</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>InterfacePort</pPort>
    <Cachable>NoCache</Cachable>
    <pInvalidator>DeviceUpdateList_Val</pInvalidator>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceSelector_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x10000008</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>InterfacePort</pPort>
    <Cachable>NoCache</Cachable>
    <pInvalidator>DeviceUpdateList_Val</pInvalidator>
    <pInvalidator>NrDevices_Val</pInvalidator>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <StringReg Name="DeviceID_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x10000010</Address>
    <Length>128</Length>
    <AccessMode>RO</AccessMode>
    <pPort>InterfacePort</pPort>
    <Cachable>NoCache</Cachable>
    <pInvalidator>DeviceSelector_Val</pInvalidator>
  </StringReg>
  <StringReg Name="DeviceVendorName_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x10000090</Address>
    <Length>64</Length>
    <AccessMode>RO</AccessMode>
    <pPort>InterfacePort</pPort>
    <Cachable>NoCache</Cachable>
    <pInvalidator>DeviceSelector_Val</pInvalidator>
  </StringReg>
  <StringReg Name="DeviceModelName_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x100000D0</Address>
    <Length>64</Length>
    <AccessMode>RO</AccessMode>
    <pPort>InterfacePort</pPort>
    <Cachable>NoCache</Cachable>
    <pInvalidator>DeviceSelector_Val</pInvalidator>
  </StringReg>
  <StringReg Name="DeviceSerialNumber_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x10000110</Address>
    <Length>64</Length>
    <AccessMode>RO</AccessMode>
    <pPort>InterfacePort</pPort>
    <Cachable>NoCache</Cachable>
    <pInvalidator>DeviceSelector_Val</pInvalidator>
  </StringReg>
  <Port Name="InterfacePort" NameSpace="Standard"/>
</RegisterDescription>
)QZXML";

const char* const kDevice = R"QZXML(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription xmlns="http://www.genicam.org/GenApi/Version_1_1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="http://www.genicam.org/GenApi/Version_1_1 http://www.genicam.org/GenApi/GenApiSchema_Version_1_1.xsd" ModelName="TLDevice" VendorName="Tarvello" StandardNameSpace="None" SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0" ProductGuid="3c6f0d52-8e41-4b7a-9d15-6a2e7f4c0b93" VersionGuid="a1d3e5f7-1b2c-4d6e-8f90-1a2b3c4d5e03">
  <Category Name="Root" NameSpace="Standard">
    <Visibility>Beginner</Visibility>
    <pFeature>DeviceInformation</pFeature>
    <pFeature>StreamEnumeration</pFeature>
  </Category>
  <Category Name="DeviceInformation" NameSpace="Standard">
    <ToolTip>Category that contains all Device Information features of the Device module.</ToolTip>
    <Description>Category that contains all Device Information features of the Device module.</Description>
    <DisplayName>Device Information</DisplayName>
    <Visibility>Beginner</Visibility>
    <pFeature>DeviceID</pFeature>
    <pFeature>DeviceSerialNumber</pFeature>
    <pFeature>DeviceVendorName</pFeature>
    <pFeature>DeviceModelName</pFeature>
    <pFeature>DeviceVersion</pFeature>
    <pFeature>DeviceManufacturerInfo</pFeature>
    <pFeature>DeviceDisplayName</pFeature>
  </Category>
  <Category Name="StreamEnumeration" NameSpace="Standard">
    <ToolTip>Category that contains all Stream Enumeration features of the Device module.</ToolTip>
    <Description>Category that contains all Stream Enumeration features of the Device module.</Description>
    <DisplayName>Stream Enumeration</DisplayName>
    <Visibility>Beginner</Visibility>
    <pFeature>StreamSelector</pFeature>
    <pFeature>StreamID</pFeature>
  </Category>
  <String Name="DeviceID" NameSpace="Standard">
    <ToolTip>Interface-wide unique identifier of this device.</ToolTip>
    <Description>Interface-wide unique identifier of this device.</Description>
    <DisplayName>Device ID</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>DeviceID_Val</pValue>
  </String>
  <String Name="DeviceSerialNumber" NameSpace="Standard">
    <ToolTip>Serial number of the remote device.</ToolTip>
    <Description>Serial number of the remote device.</Description>
    <DisplayName>Device Serial Number</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>DeviceSerialNumber_Val</pValue>
  </String>
  <String Name="DeviceVendorName" NameSpace="Standard">
    <ToolTip>Name of the remote device vendor.</ToolTip>
    <Description>Name of the remote device vendor.</Description>
    <DisplayName>Device Vendor Name</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>DeviceVendorName_Val</pValue>
  </String>
  <String Name="DeviceModelName" NameSpace="Standard">
    <ToolTip>Name of the remote device model.</ToolTip>
    <Description>Name of the remote device model.</Description>
    <DisplayName>Device Model Name</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>DeviceModelName_Val</pValue>
  </String>
  <String Name="DeviceVersion" NameSpace="Standard">
    <ToolTip>Name of the version of the remote device model.</ToolTip>
    <Description>Name of the version of the remote device model.</Description>
    <DisplayName>Device Version</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>DeviceVersion_Val</pValue>
  </String>
  <String Name="DeviceManufacturerInfo" NameSpace="Standard">
    <ToolTip>Manufacturer information about the remote device.</ToolTip>
    <Description>Manufacturer information about the remote device.</Description>
    <DisplayName>Device Manufacturer Info</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>DeviceManufacturerInfo_Val</pValue>
  </String>
  <String Name="DeviceDisplayName" NameSpace="Standard">
    <ToolTip>User readable name of the device.</ToolTip>
    <Description>User readable name of the device.</Description>
    <DisplayName>Device Display Name</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>DeviceDisplayName_Val</pValue>
  </String>
  <Integer Name="StreamSelector" NameSpace="Standard">
    <ToolTip>Selector for the different stream channels.</ToolTip>
    <Description>Selector for the different stream channels.</Description>
    <DisplayName>Stream Selector</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>StreamSelector_Val</pValue>
    <pSelected>StreamID</pSelected>
  </Integer>
  <String Name="StreamID" NameSpace="Standard">
    <ToolTip>Device unique ID for the stream, e.g. a GUID.</ToolTip>
    <Description>Device unique ID for the stream, e.g. a GUID.</Description>
    <DisplayName>Stream ID</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>StreamID_Val</pValue>
  </String>
  <StringReg Name="DeviceID_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0</Address>
    <Length>128</Length>
    <AccessMode>RO</AccessMode>
    <pPort>DevicePort</pPort>
  </StringReg>
  <StringReg Name="DeviceSerialNumber_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x80</Address>
    <Length>64</Length>
    <AccessMode>RO</AccessMode>
    <pPort>DevicePort</pPort>
  </StringReg>
  <StringReg Name="DeviceUserID_Val">
    <Visibility>Invisible</Visibility>
    <Address>0xC0</Address>
    <Length>64</Length>
    <AccessMode>RO</AccessMode>
    <pPort>DevicePort</pPort>
  </StringReg>
  <StringReg Name="DeviceVendorName_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x100</Address>
    <Length>64</Length>
    <AccessMode>RO</AccessMode>
    <pPort>DevicePort</pPort>
  </StringReg>
  <StringReg Name="DeviceModelName_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x140</Address>
    <Length>64</Length>
    <AccessMode>RO</AccessMode>
    <pPort>DevicePort</pPort>
  </StringReg>
  <StringReg Name="DeviceVersion_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x180</Address>
    <Length>64</Length>
    <AccessMode>RO</AccessMode>
    <pPort>DevicePort</pPort>
  </StringReg>
  <StringReg Name="DeviceManufacturerInfo_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x1C0</Address>
    <Length>64</Length>
    <AccessMode>RO</AccessMode>
    <pPort>DevicePort</pPort>
  </StringReg>
  <StringReg Name="DeviceDisplayName_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x200</Address>
    <Length>128</Length>
    <AccessMode>RO</AccessMode>
    <pPort>DevicePort</pPort>
  </StringReg>
  <IntReg Name="NrStreams_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x10000000</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>DevicePort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="StreamSelector_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x10000004</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>DevicePort</pPort>
    <pInvalidator>NrStreams_Val</pInvalidator>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <StringReg Name="StreamID_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x10000010</Address>
    <Length>128</Length>
    <AccessMode>RO</AccessMode>
    <pPort>DevicePort</pPort>
    <pInvalidator>StreamSelector_Val</pInvalidator>
  </StringReg>
  <Port Name="DevicePort" NameSpace="Standard"/>
</RegisterDescription>
)QZXML";

const char* const kStream = R"QZXML(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription xmlns="http://www.genicam.org/GenApi/Version_1_1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="http://www.genicam.org/GenApi/Version_1_1 http://www.genicam.org/GenApi/GenApiSchema_Version_1_1.xsd" ModelName="TLDataStream" VendorName="Tarvello" StandardNameSpace="None" SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0" ProductGuid="3c6f0d52-8e41-4b7a-9d15-6a2e7f4c0b93" VersionGuid="a1d3e5f7-1b2c-4d6e-8f90-1a2b3c4d5e04">
  <Category Name="Root" NameSpace="Standard">
    <Visibility>Beginner</Visibility>
    <pFeature>StreamInformation</pFeature>
    <pFeature>BufferHandlingControl</pFeature>
    <pFeature>StreamEngineControl</pFeature>
  </Category>
  <Category Name="StreamInformation" NameSpace="Standard">
    <ToolTip>Category that contains all Stream Information features of the Data Stream module.</ToolTip>
    <Description>Category that contains all Stream Information features of the Data Stream module.</Description>
    <DisplayName>Stream Information</DisplayName>
    <Visibility>Beginner</Visibility>
    <pFeature>StreamID</pFeature>
  </Category>
  <Category Name="BufferHandlingControl" NameSpace="Standard">
    <ToolTip>Contains all features of the Data Stream module that control the used buffers.</ToolTip>
    <Description>Contains all features of the Data Stream module that control the used buffers.</Description>
    <DisplayName>Buffer Handling Control</DisplayName>
    <Visibility>Beginner</Visibility>
    <pFeature>StreamAnnouncedBufferCount</pFeature>
    <pFeature>StreamBufferHandlingMode</pFeature>
    <pFeature>StreamAnnounceBufferMinimum</pFeature>
    <pFeature>PayloadSize</pFeature>
  </Category>
  <Category Name="StreamEngineControl" NameSpace="Custom">
    <ToolTip>Contains all features for detailed control of the streaming engine.</ToolTip>
    <Description>Contains all features for detailed control of the streaming engine.</Description>
    <DisplayName>Stream Engine Control</DisplayName>
    <Visibility>Guru</Visibility>
    <pFeature>StreamAuxiliaryBufferCount</pFeature>
  </Category>
  <String Name="StreamID" NameSpace="Standard">
    <ToolTip>Device unique ID for the data stream, e.g. a GUID.</ToolTip>
    <Description>Device unique ID for the data stream, e.g. a GUID.</Description>
    <DisplayName>Stream ID</DisplayName>
    <Visibility>Expert</Visibility>
    <pValue>StreamID_Val</pValue>
  </String>
  <Integer Name="StreamAnnouncedBufferCount" NameSpace="Standard">
    <ToolTip>Number of announced (known) buffers on this stream.</ToolTip>
    <Description>Number of announced (known) buffers on this stream.</Description>
    <DisplayName>Stream Announced Buffer Count</DisplayName>
    <Visibility>Expert</Visibility>
    <pValue>StreamAnnouncedBufferCount_Val</pValue>
  </Integer>
  <Enumeration Name="StreamBufferHandlingMode" NameSpace="Standard">
    <ToolTip>Available buffer handling modes of this Data Stream.</ToolTip>
    <Description>Available buffer handling modes of this Data Stream.</Description>
    <DisplayName>Stream Buffer Handling Mode</DisplayName>
    <Visibility>Beginner</Visibility>
    <pIsLocked>StreamAcquisitionActive_Val</pIsLocked>
    <EnumEntry Name="OldestFirst" NameSpace="Standard">
      <ToolTip>The application always gets the acquired buffers first-in first-out (oldest first), no buffers are overwriten.</ToolTip>
      <Description>The application always gets the acquired buffers first-in first-out (oldest first), no buffers are overwriten.</Description>
      <DisplayName>Oldest First</DisplayName>
      <Value>0</Value>
    </EnumEntry>
    <EnumEntry Name="OldestFirstOverwrite" NameSpace="Standard">
      <ToolTip>The application always gets the acquired buffers first-in first-out (oldest first), while oldest buffers might be overwrittedn by new data.</ToolTip>
      <Description>The application always gets the acquired buffers first-in first-out (oldest first), while oldest buffers might be overwrittedn by new data.</Description>
      <DisplayName>Oldest First Overwrite</DisplayName>
      <Value>1</Value>
    </EnumEntry>
    <EnumEntry Name="NewestOnly" NameSpace="Standard">
      <ToolTip>The application always gets the the newest acquired buffer.</ToolTip>
      <Description>The application always gets the the newest acquired buffer.</Description>
      <DisplayName>Newest Only</DisplayName>
      <Value>2</Value>
    </EnumEntry>
    <pValue>StreamBufferHandlingMode_Val</pValue>
  </Enumeration>
  <Integer Name="StreamAnnounceBufferMinimum" NameSpace="Standard">
    <ToolTip>Minimal number of buffers to announce to enable selected buffer handling mode.</ToolTip>
    <Description>Minimal number of buffers to announce to enable selected buffer handling mode.</Description>
    <DisplayName>Stream Announce Buffer Minimum</DisplayName>
    <Visibility>Expert</Visibility>
    <pValue>StreamAnnounceBufferMinimum_Val</pValue>
  </Integer>
  <Integer Name="PayloadSize" NameSpace="Standard">
    <ToolTip>Size of the expected data in bytes.</ToolTip>
    <Description>Size of the expected data in bytes.</Description>
    <DisplayName>Payload Size</DisplayName>
    <Visibility>Expert</Visibility>
    <pIsAvailable>ModifiesPayload_Val</pIsAvailable>
    <pValue>PayloadSize_Val</pValue>
    <Unit>Byte</Unit>
  </Integer>
  <Integer Name="StreamAuxiliaryBufferCount" NameSpace="Custom">
    <ToolTip>Number of auxiliary buffers the acquisition engine will allocate to keep the stream going when not enough user buffers is available.</ToolTip>
    <Description>Number of auxiliary buffers the acquisition engine will allocate to keep the stream going when not enough user buffers is available.</Description>
    <DisplayName>Stream Auxiliary Buffer Count</DisplayName>
    <Visibility>Guru</Visibility>
    <pIsLocked>StreamAcquisitionActive_Val</pIsLocked>
    <pValue>StreamAuxiliaryBufferCount_Val</pValue>
    <Min>0</Min>
    <Max>20</Max>
  </Integer>
  <StringReg Name="StreamID_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0</Address>
    <Length>128</Length>
    <AccessMode>RO</AccessMode>
    <pPort>StreamPort</pPort>
  </StringReg>
  <IntReg Name="StreamAnnouncedBufferCount_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x10000000</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>StreamPort</pPort>
    <Cachable>NoCache</Cachable>
    <PollingTime>10000</PollingTime>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="StreamAnnounceBufferMinimum_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x10000004</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>StreamPort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="StreamBufferHandlingMode_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x10000008</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>StreamPort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="StreamAcquisitionActive_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x1000000C</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>StreamPort</pPort>
    <Cachable>NoCache</Cachable>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="ModifiesPayload_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x10000010</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>StreamPort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="PayloadSize_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x10000014</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>StreamPort</pPort>
    <Cachable>NoCache</Cachable>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="StreamAuxiliaryBufferCount_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x20000010</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>StreamPort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <Port Name="StreamPort" NameSpace="Standard"/>
</RegisterDescription>
)QZXML";

} // namespace

std::string buildSystemXml(std::string text) { return text.append(kSystem); }
std::string buildInterfaceXml(std::string text) { return text.append(kInterface); }

const std::string& systemXml()
{
  static const std::string text = buildSystemXml(std::string());
  return text;
}

const std::string& interfaceXml()
{
  static const std::string text = buildInterfaceXml(std::string());
  return text;
}

const std::string& deviceXml()
{
  static const std::string text(kDevice);
  return text;
}

const std::string& streamXml()
{
  static const std::string text(kStream);
  return text;
}

} // namespace qz_depth_engine
} // namespace GenTLCore

// The four module documents over the register addresses that the framework's
// module register maps serve.
#include "module_xml.h"

namespace GenTLCore {
namespace qz_depth_engine {

const char* const systemXmlFileName = "Tarvello_depth_engine_System_1_0_0_210317095550.xml";
const char* const interfaceXmlFileName = "Tarvello_depth_engine_Interface_1_0_0_210317095550.xml";
const char* const deviceXmlFileName = "Tarvello_depth_engine_Localdevice_1_0_0_210317095550.xml";
const char* const streamXmlFileName = "Tarvello_depth_engine_Datastream_1_0_0_210317095550.xml";

namespace {

const char* const kSystem = R"QZXML(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription xmlns="http://www.genicam.org/GenApi/Version_1_1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="http://www.genicam.org/GenApi/Version_1_1 http://www.genicam.org/GenApi/GenApiSchema_Version_1_1.xsd" ModelName="qz_depth_engine" VendorName="Tarvello" ToolTip="Tarvello Depth Engine GenTL Producer" StandardNameSpace="None" SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0" ProductGuid="7d2f4a10-5b3c-4e8d-9f01-2a3b4c5d6e70" VersionGuid="7d2f4a10-5b3c-4e8d-9f01-2a3b4c5d6e71">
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
    <pFeature>TLDisplayName</pFeature>
    <pFeature>TLVersion</pFeature>
    <pFeature>TLFileName</pFeature>
    <pFeature>TLPath</pFeature>
    <pFeature>TLType</pFeature>
    <pFeature>GenTLVersionMajor</pFeature>
    <pFeature>GenTLVersionMinor</pFeature>
    <pFeature>GenTLSFNCVersionMajor</pFeature>
    <pFeature>GenTLSFNCVersionMinor</pFeature>
  </Category>
  <Category Name="InterfaceEnumeration" NameSpace="Standard">
    <ToolTip>Category that contains all Interface Enumeration features of the System module.</ToolTip>
    <Description>Category that contains all Interface Enumeration features of the System module.</Description>
    <DisplayName>Interface Enumeration</DisplayName>
    <Visibility>Beginner</Visibility>
    <pFeature>InterfaceUpdateList</pFeature>
    <pFeature>InterfaceUpdateTimeout</pFeature>
    <pFeature>InterfaceSelector</pFeature>
    <pFeature>InterfaceID</pFeature>
  </Category>
  <String Name="TLID" NameSpace="Standard">
    <ToolTip>Unique identifier of the GenTL Producer.</ToolTip>
    <Description>Unique identifier of the GenTL Producer.</Description>
    <DisplayName>TLID</DisplayName>
    <Visibility>Expert</Visibility>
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
  <String Name="TLDisplayName" NameSpace="Standard">
    <ToolTip>Display name of the GenTL Producer.</ToolTip>
    <Description>Display name of the GenTL Producer.</Description>
    <DisplayName>TL Display Name</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>TLDisplayName_Val</pValue>
  </String>
  <String Name="TLVersion" NameSpace="Standard">
    <ToolTip>Vendor specific version string.</ToolTip>
    <Description>Vendor specific version string.</Description>
    <DisplayName>TL Version</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>TLVersion_Val</pValue>
  </String>
  <String Name="TLFileName" NameSpace="Standard">
    <ToolTip>File name including extension of the library.</ToolTip>
    <Description>File name including extension of the library.</Description>
    <DisplayName>TL Name</DisplayName>
    <Visibility>Expert</Visibility>
    <pValue>TLFileName_Val</pValue>
  </String>
  <String Name="TLPath" NameSpace="Standard">
    <ToolTip>Full path to the GenTL Producer driver including name and extension.</ToolTip>
    <Description>Full path to the GenTL Producer driver including name and extension.</Description>
    <DisplayName>TL Path</DisplayName>
    <Visibility>Expert</Visibility>
    <pValue>TLPath_Val</pValue>
  </String>
  <Enumeration Name="TLType" NameSpace="Standard">
    <ToolTip>Transport layer type of the GenTL Producer implementation.</ToolTip>
    <Description>Transport layer type of the GenTL Producer implementation.</Description>
    <DisplayName>TL Type</DisplayName>
    <Visibility>Expert</Visibility>
    <ImposedAccessMode>RO</ImposedAccessMode>
    <EnumEntry Name="GigEVision" NameSpace="Standard">
      <ToolTip>GigE Vision</ToolTip>
      <Description>GigE Vision</Description>
      <DisplayName>GigE Vision</DisplayName>
      <Value>0</Value>
    </EnumEntry>
    <Value>0</Value>
  </Enumeration>
  <Integer Name="GenTLVersionMajor" NameSpace="Standard">
    <ToolTip>Major version number of the GenTL standard the GenTL Producer implementation complies with.</ToolTip>
    <Description>Major version number of the GenTL standard the GenTL Producer implementation complies with.</Description>
    <DisplayName>Gen TL Version Major</DisplayName>
    <Visibility>Expert</Visibility>
    <pValue>GenTLVersionMajor_Val</pValue>
  </Integer>
  <Integer Name="GenTLVersionMinor" NameSpace="Standard">
    <ToolTip>Minor version number of the GenTL standard the GenTL Producer implementation complies with.</ToolTip>
    <Description>Minor version number of the GenTL standard the GenTL Producer implementation complies with.</Description>
    <DisplayName>Gen TL Version Minor</DisplayName>
    <Visibility>Expert</Visibility>
    <pValue>GenTLVersionMinor_Val</pValue>
  </Integer>
  <Integer Name="GenTLSFNCVersionMajor" NameSpace="Standard">
    <ToolTip>Major version number of the GenTL Standard Features Naming Convention that was used to create the GenTL Producer's XML.</ToolTip>
    <Description>Major version number of the GenTL Standard Features Naming Convention that was used to create the GenTL Producer's XML.</Description>
    <DisplayName>GenTL SFNC Version Major</DisplayName>
    <Visibility>Expert</Visibility>
    <ImposedAccessMode>RO</ImposedAccessMode>
    <Value>1</Value>
  </Integer>
  <Integer Name="GenTLSFNCVersionMinor" NameSpace="Standard">
    <ToolTip>Minor version number of the GenTL Standard Features Naming Convention that was used to create the GenTL Producer's XML.</ToolTip>
    <Description>Minor version number of the GenTL Standard Features Naming Convention that was used to create the GenTL Producer's XML.</Description>
    <DisplayName>GenTL SFNC Version Minor</DisplayName>
    <Visibility>Expert</Visibility>
    <ImposedAccessMode>RO</ImposedAccessMode>
    <Value>1</Value>
  </Integer>
  <Command Name="InterfaceUpdateList" NameSpace="Standard">
    <ToolTip>Updates the internal interface list.</ToolTip>
    <Description>Updates the internal interface list.</Description>
    <DisplayName>Interface Update List</DisplayName>
    <Visibility>Beginner</Visibility>
    <pValue>InterfaceUpdateList_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <Integer Name="InterfaceUpdateTimeout" NameSpace="Standard">
    <ToolTip>Specifies timeout for the InterfaceUpdateList Command.</ToolTip>
    <Description>Specifies timeout for the InterfaceUpdateList Command.</Description>
    <DisplayName>Interface Update Timeout</DisplayName>
    <Visibility>Expert</Visibility>
    <pValue>InterfaceUpdateTimeout_Val</pValue>
    <Unit>ms</Unit>
  </Integer>
  <Integer Name="InterfaceSelector" NameSpace="Standard">
    <ToolTip>Selector for the different GenTL Producer interfaces.</ToolTip>
    <Description>Selector for the different GenTL Producer interfaces. This interface list only changes on execution of "InterfaceUpdateList".</Description>
    <DisplayName>Interface Selector</DisplayName>
    <Visibility>Beginner</Visibility>
    <pIsAvailable>AnyInterfaceExists_Calc</pIsAvailable>
    <pValue>InterfaceSelector_Val</pValue>
    <Min>0</Min>
    <pMax>InterfaceSelector_MaxCalc</pMax>
    <pSelected>InterfaceID</pSelected>
  </Integer>
  <String Name="InterfaceID" NameSpace="Standard">
    <ToolTip>GenTL Producer wide unique identifier of the selected interface.</ToolTip>
    <Description>GenTL Producer wide unique identifier of the selected interface. This interface list only changes on execution of "InterfaceUpdateList".</Description>
    <DisplayName>Interface ID</DisplayName>
    <Visibility>Beginner</Visibility>
    <pIsAvailable>SelectedInterfaceValid_Calc</pIsAvailable>
    <pValue>InterfaceID_Val</pValue>
  </String>
  <IntSwissKnife Name="AnyInterfaceExists_Calc" NameSpace="Custom">
    <Visibility>Invisible</Visibility>
    <pVariable Name="NRINTS">NrInterfaces_Val</pVariable>
    <Formula><![CDATA[NRINTS > 0]]></Formula>
  </IntSwissKnife>
  <IntSwissKnife Name="InterfaceSelector_MaxCalc" NameSpace="Custom">
    <Visibility>Invisible</Visibility>
    <pVariable Name="NRINTS">NrInterfaces_Val</pVariable>
    <Formula><![CDATA[NRINTS - 1]]></Formula>
  </IntSwissKnife>
  <IntSwissKnife Name="SelectedInterfaceValid_Calc" NameSpace="Custom">
    <Visibility>Invisible</Visibility>
    <pVariable Name="ANY_EXISTS">AnyInterfaceExists_Calc</pVariable>
    <pVariable Name="SELECTED">InterfaceSelector_ValDisp</pVariable>
    <pVariable Name="MAX">InterfaceSelector_MaxCalc</pVariable>
    <Formula><![CDATA[ANY_EXISTS && (SELECTED<=MAX)]]></Formula>
  </IntSwissKnife>
  <Integer Name="InterfaceSelector_ValDisp" NameSpace="Custom">
    <Visibility>Invisible</Visibility>
    <pIndex>AnyInterfaceExists_Calc</pIndex>
    <pValueIndexed Index="0">MagicReadZero_Val</pValueIndexed>
    <pValueDefault>InterfaceSelector_Val</pValueDefault>
  </Integer>
  <Command Name="DeviceFeaturePersistenceStart" NameSpace="Standard">
    <Visibility>Invisible</Visibility>
    <pValue>DeviceFeaturePersistenceStart_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <Command Name="DeviceFeaturePersistenceEnd" NameSpace="Standard">
    <Visibility>Invisible</Visibility>
    <pValue>DeviceFeaturePersistenceEnd_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <Command Name="DeviceRegistersStreamingStart" NameSpace="Standard">
    <Visibility>Invisible</Visibility>
    <pValue>DeviceRegistersStreamingStart_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <Command Name="DeviceRegistersStreamingEnd" NameSpace="Standard">
    <Visibility>Invisible</Visibility>
    <pValue>DeviceRegistersStreamingEnd_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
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
  <IntReg Name="InterfaceUpdateTimeout_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x1000000C</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>TLPort</pPort>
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
  <IntReg Name="EventTestValue" NameSpace="Custom">
    <Visibility>Invisible</Visibility>
    <Address>0x04</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>TestEventPort</pPort>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceFeaturePersistenceStart_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0E000000</Address>
    <Length>4</Length>
    <AccessMode>WO</AccessMode>
    <pPort>TLPort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceFeaturePersistenceEnd_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0E000004</Address>
    <Length>4</Length>
    <AccessMode>WO</AccessMode>
    <pPort>TLPort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceRegistersStreamingStart_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0E000008</Address>
    <Length>4</Length>
    <AccessMode>WO</AccessMode>
    <pPort>TLPort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceRegistersStreamingEnd_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0E00000C</Address>
    <Length>4</Length>
    <AccessMode>WO</AccessMode>
    <pPort>TLPort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="MagicReadZero_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0F000000</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>TLPort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <Port Name="TLPort" NameSpace="Standard">
    <ToolTip>The GenICam port through which the System module is accessed.</ToolTip>
    <Description>The GenICam port through which the System module is accessed.</Description>
    <Visibility>Invisible</Visibility>
  </Port>
  <Port Name="TestEventPort" NameSpace="Custom">
    <ToolTip>Port for test event features.</ToolTip>
    <Description>Port for test event features.</Description>
    <Visibility>Invisible</Visibility>
    <EventID>11111101</EventID>
  </Port>
</RegisterDescription>
)QZXML";

const char* const kInterface = R"QZXML(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription xmlns="http://www.genicam.org/GenApi/Version_1_1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="http://www.genicam.org/GenApi/Version_1_1 http://www.genicam.org/GenApi/GenApiSchema_Version_1_1.xsd" ModelName="qz_depth_engine" VendorName="Tarvello" ToolTip="Tarvello Depth Engine GenTL Producer" StandardNameSpace="None" SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0" ProductGuid="7d2f4a10-5b3c-4e8d-9f01-2a3b4c5d6e70" VersionGuid="7d2f4a10-5b3c-4e8d-9f01-2a3b4c5d6e72">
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
    <pFeature>InterfaceType</pFeature>
    <pFeature>InterfaceTLVersionMajor</pFeature>
    <pFeature>InterfaceTLVersionMinor</pFeature>
  </Category>
  <Category Name="DeviceEnumeration" NameSpace="Standard">
    <ToolTip>Category that contains all Device Enumeration features of the Interface module.</ToolTip>
    <Description>Category that contains all Device Enumeration features of the Interface module.</Description>
    <DisplayName>Device Enumeration</DisplayName>
    <Visibility>Expert</Visibility>
    <pFeature>DeviceUpdateList</pFeature>
    <pFeature>DeviceUpdateTimeout</pFeature>
    <pFeature>DeviceSelector</pFeature>
    <pFeature>DeviceID</pFeature>
    <pFeature>DeviceVendorName</pFeature>
    <pFeature>DeviceModelName</pFeature>
    <pFeature>DeviceAccessStatus</pFeature>
    <pFeature>DeviceSerialNumber</pFeature>
    <pFeature>DeviceUserID</pFeature>
    <pFeature>DeviceTLVersionMajor</pFeature>
    <pFeature>DeviceTLVersionMinor</pFeature>
  </Category>
  <String Name="InterfaceID" NameSpace="Standard">
    <ToolTip>GenTL Producer wide unique identifier of the selected interface.</ToolTip>
    <Description>GenTL Producer wide unique identifier of the selected interface.</Description>
    <DisplayName>Interface ID </DisplayName>
    <Visibility>Expert</Visibility>
    <pValue>InterfaceID_Val</pValue>
  </String>
  <Enumeration Name="InterfaceType" NameSpace="Standard">
    <ToolTip>Transport layer type of the interface.</ToolTip>
    <Description>Transport layer type of the interface.</Description>
    <DisplayName>Interface Type</DisplayName>
    <Visibility>Expert</Visibility>
    <ImposedAccessMode>RO</ImposedAccessMode>
    <EnumEntry Name="GigEVision" NameSpace="Standard">
      <ToolTip>GigE Vision</ToolTip>
      <Description>GigE Vision</Description>
      <DisplayName>GigE Vision</DisplayName>
      <Value>0</Value>
    </EnumEntry>
    <Value>0</Value>
  </Enumeration>
  <Integer Name="InterfaceTLVersionMajor" NameSpace="Standard">
    <ToolTip>Major version number of the transport layer standard the GenTL Producer interface complies with.</ToolTip>
    <Description>Major version number of the transport layer standard the GenTL Producer interface complies with. The TL version of the Interface can be compared with the TL version of the device to assure compatibility.</Description>
    <DisplayName>Interface TL Version Major</DisplayName>
    <Visibility>Expert</Visibility>
    <pIsAvailable>TLVersionsAvailable_Val</pIsAvailable>
    <pValue>InterfaceTLVersionMajor_Val</pValue>
  </Integer>
  <Integer Name="InterfaceTLVersionMinor" NameSpace="Standard">
    <ToolTip>Minor version number of the transport layer standard the GenTL Producer interface complies with.</ToolTip>
    <Description>Minor version number of the transport layer standard the GenTL Producer interface complies with. The TL version of the Interface can be compared with the TL version of the device to assure compatibility.</Description>
    <DisplayName>Interface TL Version Minor</DisplayName>
    <Visibility>Expert</Visibility>
    <pIsAvailable>TLVersionsAvailable_Val</pIsAvailable>
    <pValue>InterfaceTLVersionMinor_Val</pValue>
  </Integer>
  <Command Name="DeviceUpdateList" NameSpace="Standard">
    <ToolTip>Updates the internal device list.</ToolTip>
    <Description>Updates the internal device list.</Description>
    <DisplayName>Device Update List</DisplayName>
    <Visibility>Expert</Visibility>
    <pValue>DeviceUpdateList_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <Integer Name="DeviceUpdateTimeout" NameSpace="Standard">
    <ToolTip>Specifies timeout for the DeviceUpdateList Command.</ToolTip>
    <Description>Specifies timeout for the DeviceUpdateList Command.</Description>
    <DisplayName>Device Update Timeout</DisplayName>
    <Visibility>Expert</Visibility>
    <pValue>DeviceUpdateTimeout_Val</pValue>
    <Unit>ms</Unit>
  </Integer>
  <Integer Name="DeviceSelector" NameSpace="Standard">
    <ToolTip>Selector for the different devices on this interface.</ToolTip>
    <Description>Selector for the different devices on this interface. This value only changes on execution of "DeviceUpdateList".</Description>
    <DisplayName>Device Selector</DisplayName>
    <Visibility>Expert</Visibility>
    <pIsAvailable>AnyDeviceExists_Calc</pIsAvailable>
    <pValue>DeviceSelector_Val</pValue>
    <Min>0</Min>
    <pMax>DeviceSelector_MaxCalc</pMax>
    <pSelected>DeviceID</pSelected>
    <pSelected>DeviceVendorName</pSelected>
    <pSelected>DeviceModelName</pSelected>
    <pSelected>DeviceAccessStatus</pSelected>
    <pSelected>DeviceSerialNumber</pSelected>
    <pSelected>DeviceUserID</pSelected>
    <pSelected>DeviceTLVersionMajor</pSelected>
    <pSelected>DeviceTLVersionMinor</pSelected>
  </Integer>
  <String Name="DeviceID" NameSpace="Standard">
    <ToolTip>Interface wide unique identifier of the selected device.</ToolTip>
    <Description>Interface wide unique identifier of the selected device. This value only changes on execution of "DeviceUpdateList".</Description>
    <DisplayName>Device ID</DisplayName>
    <Visibility>Expert</Visibility>
    <pIsAvailable>SelectedDeviceValid_Calc</pIsAvailable>
    <pValue>DeviceID_Val</pValue>
  </String>
  <String Name="DeviceVendorName" NameSpace="Standard">
    <ToolTip>Name of the device vendor.</ToolTip>
    <Description>Name of the device vendor. This value only changes on execution of "DeviceUpdateList".</Description>
    <DisplayName>Device Vendor Name</DisplayName>
    <Visibility>Expert</Visibility>
    <pIsAvailable>SelectedDeviceValid_Calc</pIsAvailable>
    <pValue>DeviceVendorName_Val</pValue>
  </String>
  <String Name="DeviceModelName" NameSpace="Standard">
    <ToolTip>Name of the device model.</ToolTip>
    <Description>Name of the device model. This value only changes on execution of "DeviceUpdateList".</Description>
    <DisplayName>Device Model Name</DisplayName>
    <Visibility>Expert</Visibility>
    <pIsAvailable>SelectedDeviceValid_Calc</pIsAvailable>
    <pValue>DeviceModelName_Val</pValue>
  </String>
  <Enumeration Name="DeviceAccessStatus" NameSpace="Standard">
    <ToolTip>Gives the device's access status at the moment of the last execution of "DeviceUpdateList".</ToolTip>
    <Description>Gives the device's access status at the moment of the last execution of "DeviceUpdateList". This value only changes on execution of "DeviceUpdateList".</Description>
    <DisplayName>Device Access Status</DisplayName>
    <Visibility>Expert</Visibility>
    <pIsAvailable>SelectedDeviceValid_Calc</pIsAvailable>
    <EnumEntry Name="Unknown" NameSpace="Standard">
      <ToolTip>Unknown status.</ToolTip>
      <Description>Unknown status</Description>
      <DisplayName>Unknown</DisplayName>
      <Value>0</Value>
    </EnumEntry>
    <EnumEntry Name="ReadWrite" NameSpace="Standard">
      <ToolTip>Full access.</ToolTip>
      <Description>Full access</Description>
      <DisplayName>Read Write</DisplayName>
      <Value>1</Value>
    </EnumEntry>
    <EnumEntry Name="ReadOnly" NameSpace="Standard">
      <ToolTip>Read-only access.</ToolTip>
      <Description>Read-only access</Description>
      <DisplayName>Read Only</DisplayName>
      <Value>2</Value>
    </EnumEntry>
    <EnumEntry Name="NoAccess" NameSpace="Standard">
      <ToolTip>The device is seen but unreachable.</ToolTip>
      <Description>The device is seen but unreachable</Description>
      <DisplayName>No Access</DisplayName>
      <Value>3</Value>
    </EnumEntry>
    <EnumEntry Name="Busy" NameSpace="Standard">
      <ToolTip>The device is open by another entity.</ToolTip>
      <Description>The device is open by another entity</Description>
      <DisplayName>Busy</DisplayName>
      <Value>4</Value>
    </EnumEntry>
    <EnumEntry Name="OpenReadWrite" NameSpace="Standard">
      <ToolTip>The device is open by this GenTL Producer with RW access.</ToolTip>
      <Description>The device is open by this GenTL Producer with RW access</Description>
      <DisplayName>Open Read Write</DisplayName>
      <Value>5</Value>
    </EnumEntry>
    <EnumEntry Name="OpenReadOnly" NameSpace="Standard">
      <ToolTip>The device is open by this GenTL Producer with ROaccess.</ToolTip>
      <Description>The device is open by this GenTL Producer with RO access</Description>
      <DisplayName>Open Read Only</DisplayName>
      <Value>6</Value>
    </EnumEntry>
    <pValue>DeviceAccessStatus_Val</pValue>
  </Enumeration>
  <String Name="DeviceSerialNumber" NameSpace="Standard">
    <ToolTip>Serial number of the remote device.</ToolTip>
    <Description>Serial number of the remote device. This value only changes on execution of "DeviceUpdateList".</Description>
    <DisplayName>Device Serial Number</DisplayName>
    <Visibility>Expert</Visibility>
    <pIsAvailable>SelectedDeviceValid_Calc</pIsAvailable>
    <pValue>DeviceSerialNumber_Val</pValue>
  </String>
  <String Name="DeviceUserID" NameSpace="Standard">
    <ToolTip>User-programmable device identifier of the remote device.</ToolTip>
    <Description>User-programmable device identifier of the remote device. This value only changes on execution of "DeviceUpdateList".</Description>
    <DisplayName>Device User ID</DisplayName>
    <Visibility>Expert</Visibility>
    <pIsAvailable>DeviceUserID_AvailCalc</pIsAvailable>
    <pValue>DeviceUserID_Val</pValue>
  </String>
  <Integer Name="DeviceTLVersionMajor" NameSpace="Standard">
    <ToolTip>Major version number of the transport layer standard the remote device complies with.</ToolTip>
    <Description>Major version number of the transport layer standard the remote device complies with.</Description>
    <DisplayName>Device TL Version Major</DisplayName>
    <Visibility>Expert</Visibility>
    <pIsAvailable>TLVersionsAvailSelDevValid_Calc</pIsAvailable>
    <pValue>DeviceTLVersionMajor_Val</pValue>
  </Integer>
  <Integer Name="DeviceTLVersionMinor" NameSpace="Standard">
    <ToolTip>Minor version number of the transport layer standard the remote device complies with.</ToolTip>
    <Description>Minor version number of the transport layer standard the remote device complies with.</Description>
    <DisplayName>Device TL Version Minor</DisplayName>
    <Visibility>Expert</Visibility>
    <pIsAvailable>TLVersionsAvailSelDevValid_Calc</pIsAvailable>
    <pValue>DeviceTLVersionMinor_Val</pValue>
  </Integer>
  <IntSwissKnife Name="AnyDeviceExists_Calc" NameSpace="Custom">
    <Visibility>Invisible</Visibility>
    <pVariable Name="NRDEVS">NrDevices_Val</pVariable>
    <Formula><![CDATA[NRDEVS > 0]]></Formula>
  </IntSwissKnife>
  <IntSwissKnife Name="DeviceSelector_MaxCalc" NameSpace="Custom">
    <Visibility>Invisible</Visibility>
    <pVariable Name="NRDEVS">NrDevices_Val</pVariable>
    <Formula><![CDATA[NRDEVS - 1]]></Formula>
  </IntSwissKnife>
  <IntSwissKnife Name="SelectedDeviceValid_Calc" NameSpace="Custom">
    <Visibility>Invisible</Visibility>
    <pVariable Name="ANY_EXISTS">AnyDeviceExists_Calc</pVariable>
    <pVariable Name="SELECTED">DeviceSelector_ValDisp</pVariable>
    <pVariable Name="MAX">DeviceSelector_MaxCalc</pVariable>
    <Formula><![CDATA[ANY_EXISTS && (SELECTED<=MAX)]]></Formula>
  </IntSwissKnife>
  <Integer Name="DeviceSelector_ValDisp" NameSpace="Custom">
    <Visibility>Invisible</Visibility>
    <pIndex>AnyDeviceExists_Calc</pIndex>
    <pValueIndexed Index="0">MagicReadZero_Val</pValueIndexed>
    <pValueDefault>DeviceSelector_Val</pValueDefault>
  </Integer>
  <Integer Name="DeviceUserID_AvailCalc" NameSpace="Custom">
    <Visibility>Invisible</Visibility>
    <pIndex>SelectedDeviceValid_Calc</pIndex>
    <ValueIndexed Index="0">0</ValueIndexed>
    <pValueDefault>DeviceUserID_Avail</pValueDefault>
  </Integer>
  <IntSwissKnife Name="TLVersionsAvailSelDevValid_Calc" NameSpace="Custom">
    <Visibility>Invisible</Visibility>
    <pVariable Name="VER_AVAIL">TLVersionsAvailable_Val</pVariable>
    <pVariable Name="SEL_VALID">SelectedDeviceValid_Calc</pVariable>
    <Formula><![CDATA[VER_AVAIL && SEL_VALID]]></Formula>
  </IntSwissKnife>
  <Command Name="DeviceFeaturePersistenceStart" NameSpace="Standard">
    <Visibility>Invisible</Visibility>
    <pValue>DeviceFeaturePersistenceStart_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <Command Name="DeviceFeaturePersistenceEnd" NameSpace="Standard">
    <Visibility>Invisible</Visibility>
    <pValue>DeviceFeaturePersistenceEnd_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <Command Name="DeviceRegistersStreamingStart" NameSpace="Standard">
    <Visibility>Invisible</Visibility>
    <pValue>DeviceRegistersStreamingStart_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <Command Name="DeviceRegistersStreamingEnd" NameSpace="Standard">
    <Visibility>Invisible</Visibility>
    <pValue>DeviceRegistersStreamingEnd_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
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
  <IntReg Name="TLVersionsAvailable_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x100</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>InterfacePort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="InterfaceTLVersionMajor_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x104</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>InterfacePort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="InterfaceTLVersionMinor_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x108</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>InterfacePort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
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
  <IntReg Name="DeviceAccessStatus_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x1000000C</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>InterfacePort</pPort>
    <Cachable>NoCache</Cachable>
    <pInvalidator>DeviceSelector_Val</pInvalidator>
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
  <StringReg Name="DeviceUserID_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x10000150</Address>
    <Length>64</Length>
    <AccessMode>RO</AccessMode>
    <pPort>InterfacePort</pPort>
    <Cachable>NoCache</Cachable>
    <pInvalidator>DeviceSelector_Val</pInvalidator>
  </StringReg>
  <IntReg Name="DeviceUserID_Avail">
    <Visibility>Invisible</Visibility>
    <Address>0x10000190</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>InterfacePort</pPort>
    <Cachable>NoCache</Cachable>
    <pInvalidator>DeviceSelector_Val</pInvalidator>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceTLVersionMajor_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x10000194</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>InterfacePort</pPort>
    <Cachable>NoCache</Cachable>
    <pInvalidator>DeviceSelector_Val</pInvalidator>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceTLVersionMinor_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x10000198</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>InterfacePort</pPort>
    <Cachable>NoCache</Cachable>
    <pInvalidator>DeviceSelector_Val</pInvalidator>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceUpdateTimeout_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x1000019C</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>InterfacePort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceFeaturePersistenceStart_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0E000000</Address>
    <Length>4</Length>
    <AccessMode>WO</AccessMode>
    <pPort>InterfacePort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceFeaturePersistenceEnd_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0E000004</Address>
    <Length>4</Length>
    <AccessMode>WO</AccessMode>
    <pPort>InterfacePort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceRegistersStreamingStart_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0E000008</Address>
    <Length>4</Length>
    <AccessMode>WO</AccessMode>
    <pPort>InterfacePort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceRegistersStreamingEnd_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0E00000C</Address>
    <Length>4</Length>
    <AccessMode>WO</AccessMode>
    <pPort>InterfacePort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="MagicReadZero_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0F000000</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>InterfacePort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <Port Name="InterfacePort" NameSpace="Standard">
    <ToolTip>The GenICam port through which the Interface module is accessed.</ToolTip>
    <Description>The GenICam port through which the Interface module is accessed.</Description>
    <Visibility>Invisible</Visibility>
  </Port>
</RegisterDescription>
)QZXML";

const char* const kDevice = R"QZXML(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription xmlns="http://www.genicam.org/GenApi/Version_1_1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="http://www.genicam.org/GenApi/Version_1_1 http://www.genicam.org/GenApi/GenApiSchema_Version_1_1.xsd" ModelName="qz_depth_engine" VendorName="Tarvello" ToolTip="Tarvello Depth Engine GenTL Producer" StandardNameSpace="None" SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0" ProductGuid="7d2f4a10-5b3c-4e8d-9f01-2a3b4c5d6e70" VersionGuid="7d2f4a10-5b3c-4e8d-9f01-2a3b4c5d6e73">
  <Category Name="Root" NameSpace="Standard">
    <Visibility>Beginner</Visibility>
    <pFeature>DeviceInformation</pFeature>
    <pFeature>StreamEnumeration</pFeature>
    <pFeature>DeviceEventsEngineControl</pFeature>
  </Category>
  <Category Name="DeviceInformation" NameSpace="Standard">
    <ToolTip>Category that contains all Device Information features of the Device module.</ToolTip>
    <Description>Category that contains all Device Information features of the Device module.</Description>
    <DisplayName>Device Information</DisplayName>
    <Visibility>Beginner</Visibility>
    <pFeature>DeviceID</pFeature>
    <pFeature>DeviceSerialNumber</pFeature>
    <pFeature>DeviceUserID</pFeature>
    <pFeature>DeviceVendorName</pFeature>
    <pFeature>DeviceModelName</pFeature>
    <pFeature>DeviceVersion</pFeature>
    <pFeature>DeviceManufacturerInfo</pFeature>
    <pFeature>DeviceType</pFeature>
    <pFeature>DeviceAccessStatus</pFeature>
  </Category>
  <Category Name="StreamEnumeration" NameSpace="Standard">
    <ToolTip>Category that contains all Stream Enumeration features of the Device module.</ToolTip>
    <Description>Category that contains all Stream Enumeration features of the Device module.</Description>
    <DisplayName>Stream Enumeration</DisplayName>
    <Visibility>Beginner</Visibility>
    <pFeature>StreamSelector</pFeature>
    <pFeature>StreamID</pFeature>
  </Category>
  <Category Name="DeviceEventsEngineControl" NameSpace="Custom">
    <ToolTip>Contains all features for detailed control of the device events engine.</ToolTip>
    <Description>Contains all features for detailed control of the device events engine.</Description>
    <DisplayName>Device Events Engine Control</DisplayName>
    <Visibility>Guru</Visibility>
    <pIsImplemented>DeviceEventEngineControl_Impl</pIsImplemented>
    <pFeature>DeviceEventsThreadSchedulingPolicy</pFeature>
    <pFeature>DeviceEventsThreadPriority</pFeature>
    <pFeature>DeviceEventsThreadApplyPriority</pFeature>
  </Category>
  <String Name="DeviceID" NameSpace="Standard">
    <ToolTip>Interface-wide unique identifier of this device.</ToolTip>
    <Description>Interface-wide unique identifier of this device.</Description>
    <DisplayName>Device ID </DisplayName>
    <Visibility>Expert</Visibility>
    <pValue>DeviceID_Val</pValue>
  </String>
  <String Name="DeviceSerialNumber" NameSpace="Standard">
    <ToolTip>Serial number of the remote device.</ToolTip>
    <Description>Serial number of the remote device.</Description>
    <DisplayName>Device Serial Number</DisplayName>
    <Visibility>Expert</Visibility>
    <pValue>DeviceSerialNumber_Val</pValue>
  </String>
  <String Name="DeviceUserID" NameSpace="Standard">
    <ToolTip>User-programmable device identifier of the remote device.</ToolTip>
    <Description>User-programmable device identifier of the remote device.</Description>
    <DisplayName>Device User ID</DisplayName>
    <Visibility>Expert</Visibility>
    <pIsAvailable>DeviceUserID_Avail</pIsAvailable>
    <pValue>DeviceUserID_Val</pValue>
  </String>
  <String Name="DeviceVendorName" NameSpace="Standard">
    <ToolTip>Name of the remote device vendor.</ToolTip>
    <Description>Name of the remote device vendor.</Description>
    <DisplayName>Device Vendor Name  </DisplayName>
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
  <Enumeration Name="DeviceType" NameSpace="Standard">
    <ToolTip>Transport layer type of the device.</ToolTip>
    <Description>Transport layer type of the device.</Description>
    <DisplayName>Device Type</DisplayName>
    <Visibility>Expert</Visibility>
    <ImposedAccessMode>RO</ImposedAccessMode>
    <EnumEntry Name="GigEVision" NameSpace="Standard">
      <ToolTip>GigE Vision</ToolTip>
      <Description>GigE Vision</Description>
      <DisplayName>GigE Vision</DisplayName>
      <Value>0</Value>
    </EnumEntry>
    <Value>0</Value>
  </Enumeration>
  <Enumeration Name="DeviceAccessStatus" NameSpace="Standard">
    <ToolTip>Gets the access status the GenTL Producer has on the device:.</ToolTip>
    <Description>Gets the access status the GenTL Producer has on the device:</Description>
    <DisplayName>Device Access Status</DisplayName>
    <Visibility>Expert</Visibility>
    <EnumEntry Name="Unknown" NameSpace="Standard">
      <ToolTip>Unknown status.</ToolTip>
      <Description>Unknown status</Description>
      <DisplayName>Unknown</DisplayName>
      <Value>0</Value>
    </EnumEntry>
    <EnumEntry Name="OpenReadWrite" NameSpace="Standard">
      <ToolTip>The device is open by this GenTL Producer with RW access.</ToolTip>
      <Description>The device is open by this GenTL Producer with RW access</Description>
      <DisplayName>Open Read Write</DisplayName>
      <Value>5</Value>
    </EnumEntry>
    <EnumEntry Name="OpenReadOnly" NameSpace="Standard">
      <ToolTip>The device is open by this GenTL Producer with ROaccess.</ToolTip>
      <Description>The device is open by this GenTL Producer with RO access</Description>
      <DisplayName>Open Read Only</DisplayName>
      <Value>6</Value>
    </EnumEntry>
    <pValue>DeviceAccessStatus_Val</pValue>
  </Enumeration>
  <Integer Name="StreamSelector" NameSpace="Standard">
    <ToolTip>Selector for the different stream channels.</ToolTip>
    <Description>Selector for the different stream channels.</Description>
    <DisplayName>Stream Selector</DisplayName>
    <Visibility>Beginner</Visibility>
    <pIsAvailable>AnyStreamExists_Calc</pIsAvailable>
    <pValue>StreamSelector_Val</pValue>
    <Min>0</Min>
    <pMax>StreamSelector_MaxCalc</pMax>
    <pSelected>StreamID</pSelected>
  </Integer>
  <String Name="StreamID" NameSpace="Standard">
    <ToolTip>Device unique ID for the stream, e.</ToolTip>
    <Description>Device unique ID for the stream, e.g. a GUID.</Description>
    <DisplayName>Stream ID</DisplayName>
    <Visibility>Beginner</Visibility>
    <pIsAvailable>SelectedStreamValid_Calc</pIsAvailable>
    <pValue>StreamID_Val</pValue>
  </String>
  <Integer Name="DeviceEventsThreadSchedulingPolicy" NameSpace="Custom">
    <ToolTip>Scheduling policy of the device events handling thread.</ToolTip>
    <Description>Scheduling policy of the device events handling thread. Expressed as pure number expressing the scheduling policy on given system.</Description>
    <DisplayName>Device Events Thread Scheduling Policy</DisplayName>
    <Visibility>Guru</Visibility>
    <pIsImplemented>EventsAndSchedPolicy_ImplCalc</pIsImplemented>
    <Streamable>Yes</Streamable>
    <pValue>DeviceEventsThreadSchedulingPolicy_Val</pValue>
    <Representation>PureNumber</Representation>
  </Integer>
  <Integer Name="DeviceEventsThreadPriority" NameSpace="Custom">
    <ToolTip>Priority of the device events handling thread.</ToolTip>
    <Description>Priority of the device events handling thread. Expressed as pure number expressing the priority on given system.</Description>
    <DisplayName>Device Events Thread Priority</DisplayName>
    <Visibility>Guru</Visibility>
    <pIsImplemented>DeviceEventEngineControl_Impl</pIsImplemented>
    <Streamable>Yes</Streamable>
    <pValue>DeviceEventsThreadPriority_Val</pValue>
    <Representation>PureNumber</Representation>
  </Integer>
  <Command Name="DeviceEventsThreadApplyPriority" NameSpace="Custom">
    <ToolTip>Applies thread priority parameter(s).</ToolTip>
    <Description>Applies thread priority parameter(s) and triggers re-read of the actual values.</Description>
    <DisplayName>Device Events Thread Apply Priority</DisplayName>
    <Visibility>Guru</Visibility>
    <pIsImplemented>DeviceEventEngineControl_Impl</pIsImplemented>
    <pValue>DeviceEventsThreadApplyPriority_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <IntSwissKnife Name="AnyStreamExists_Calc" NameSpace="Custom">
    <Visibility>Invisible</Visibility>
    <pVariable Name="NRSTRMS">NrStreams_Val</pVariable>
    <Formula><![CDATA[NRSTRMS > 0]]></Formula>
  </IntSwissKnife>
  <IntSwissKnife Name="StreamSelector_MaxCalc" NameSpace="Custom">
    <Visibility>Invisible</Visibility>
    <pVariable Name="NRSTRMS">NrStreams_Val</pVariable>
    <Formula><![CDATA[NRSTRMS - 1]]></Formula>
  </IntSwissKnife>
  <IntSwissKnife Name="SelectedStreamValid_Calc" NameSpace="Custom">
    <Visibility>Invisible</Visibility>
    <pVariable Name="ANY_EXISTS">AnyStreamExists_Calc</pVariable>
    <pVariable Name="SELECTED">StreamSelector_ValDisp</pVariable>
    <pVariable Name="MAX">StreamSelector_MaxCalc</pVariable>
    <Formula><![CDATA[ANY_EXISTS && (SELECTED<=MAX)]]></Formula>
  </IntSwissKnife>
  <Integer Name="StreamSelector_ValDisp" NameSpace="Custom">
    <Visibility>Invisible</Visibility>
    <pIndex>AnyStreamExists_Calc</pIndex>
    <pValueIndexed Index="0">MagicReadZero_Val</pValueIndexed>
    <pValueDefault>StreamSelector_Val</pValueDefault>
  </Integer>
  <IntSwissKnife Name="EventsAndSchedPolicy_ImplCalc" NameSpace="Custom">
    <Visibility>Invisible</Visibility>
    <pVariable Name="EVENTS">DeviceEventEngineControl_Impl</pVariable>
    <pVariable Name="SCHED_POLICY">DeviceEventsThreadSchedulingPolicy_Impl</pVariable>
    <Formula><![CDATA[EVENTS && SCHED_POLICY]]></Formula>
  </IntSwissKnife>
  <Command Name="DeviceFeaturePersistenceStart" NameSpace="Standard">
    <Visibility>Invisible</Visibility>
    <pValue>DeviceFeaturePersistenceStart_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <Command Name="DeviceFeaturePersistenceEnd" NameSpace="Standard">
    <Visibility>Invisible</Visibility>
    <pValue>DeviceFeaturePersistenceEnd_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <Command Name="DeviceRegistersStreamingStart" NameSpace="Standard">
    <Visibility>Invisible</Visibility>
    <pValue>DeviceRegistersStreamingStart_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <Command Name="DeviceRegistersStreamingEnd" NameSpace="Standard">
    <Visibility>Invisible</Visibility>
    <pValue>DeviceRegistersStreamingEnd_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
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
  <IntReg Name="DeviceAccessStatus_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x280</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>DevicePort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceUserID_Avail">
    <Visibility>Invisible</Visibility>
    <Address>0x284</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>DevicePort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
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
  <IntReg Name="DeviceEventEngineControl_Impl">
    <Visibility>Invisible</Visibility>
    <Address>0x20000000</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>DevicePort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceEventsThreadSchedulingPolicy_Impl">
    <Visibility>Invisible</Visibility>
    <Address>0x20000004</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>DevicePort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceEventsThreadSchedulingPolicy_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x20000008</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>DevicePort</pPort>
    <pInvalidator>DeviceEventsThreadApplyPriority_Val</pInvalidator>
    <Sign>Signed</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceEventsThreadPriority_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x2000000C</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>DevicePort</pPort>
    <pInvalidator>DeviceEventsThreadApplyPriority_Val</pInvalidator>
    <Sign>Signed</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceEventsThreadApplyPriority_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x20000010</Address>
    <Length>4</Length>
    <AccessMode>WO</AccessMode>
    <pPort>DevicePort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceFeaturePersistenceStart_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0E000000</Address>
    <Length>4</Length>
    <AccessMode>WO</AccessMode>
    <pPort>DevicePort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceFeaturePersistenceEnd_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0E000004</Address>
    <Length>4</Length>
    <AccessMode>WO</AccessMode>
    <pPort>DevicePort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceRegistersStreamingStart_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0E000008</Address>
    <Length>4</Length>
    <AccessMode>WO</AccessMode>
    <pPort>DevicePort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceRegistersStreamingEnd_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0E00000C</Address>
    <Length>4</Length>
    <AccessMode>WO</AccessMode>
    <pPort>DevicePort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="MagicReadZero_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0F000000</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>DevicePort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <Port Name="DevicePort" NameSpace="Standard">
    <ToolTip>The GenICam port through which the Device module is accessed.</ToolTip>
    <Description>The GenICam port through which the Device module is accessed.</Description>
    <Visibility>Invisible</Visibility>
  </Port>
</RegisterDescription>
)QZXML";

const char* const kStream = R"QZXML(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription xmlns="http://www.genicam.org/GenApi/Version_1_1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" xsi:schemaLocation="http://www.genicam.org/GenApi/Version_1_1 http://www.genicam.org/GenApi/GenApiSchema_Version_1_1.xsd" ModelName="qz_depth_engine" VendorName="Tarvello" ToolTip="Tarvello Depth Engine GenTL Producer" StandardNameSpace="None" SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0" MajorVersion="1" MinorVersion="0" SubMinorVersion="0" ProductGuid="7d2f4a10-5b3c-4e8d-9f01-2a3b4c5d6e70" VersionGuid="7d2f4a10-5b3c-4e8d-9f01-2a3b4c5d6e74">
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
    <pFeature>StreamType</pFeature>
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
    <pFeature>StreamThreadSchedulingPolicy</pFeature>
    <pFeature>StreamThreadPriority</pFeature>
    <pFeature>StreamThreadApplyPriority</pFeature>
    <pFeature>StreamAuxiliaryBufferCount</pFeature>
  </Category>
  <String Name="StreamID" NameSpace="Standard">
    <ToolTip>Device unique ID for the data stream, e.</ToolTip>
    <Description>Device unique ID for the data stream, e.g. a GUID.</Description>
    <DisplayName>Stream ID</DisplayName>
    <Visibility>Expert</Visibility>
    <pValue>StreamID_Val</pValue>
  </String>
  <Enumeration Name="StreamType" NameSpace="Standard">
    <ToolTip>Transport layer type of the Data Stream.</ToolTip>
    <Description>Transport layer type of the Data Stream.</Description>
    <DisplayName>Stream Type</DisplayName>
    <Visibility>Expert</Visibility>
    <ImposedAccessMode>RO</ImposedAccessMode>
    <EnumEntry Name="GigEVision" NameSpace="Standard">
      <ToolTip>GigE Vision</ToolTip>
      <Description>GigE Vision</Description>
      <DisplayName>GigE Vision</DisplayName>
      <Value>0</Value>
    </EnumEntry>
    <Value>0</Value>
  </Enumeration>
  <Integer Name="StreamAnnouncedBufferCount" NameSpace="Standard">
    <ToolTip>Number of announced (known) buffers on this stream.</ToolTip>
    <Description>Number of announced (known) buffers on this stream. This value is volatile. It may change if additional buffers are announced and/or buffers are revoked by the GenTL Consumer.</Description>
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
    <Streamable>Yes</Streamable>
    <EnumEntry Name="OldestFirst" NameSpace="Standard">
      <ToolTip>The application always gets the acquired buffers first-in first-out (oldest first), no buffers are overwriten.</ToolTip>
      <Description>The application always gets the acquired buffers first-in first-out (oldest first), no buffers are overwriten. When a new data is acquired and there are no queued buffers, the data is dropped.</Description>
      <DisplayName>Oldest First</DisplayName>
      <Value>0</Value>
    </EnumEntry>
    <EnumEntry Name="OldestFirstOverwrite" NameSpace="Standard">
      <ToolTip>The application always gets the acquired buffers first-in first-out (oldest first), while oldest buffers might be overwrittedn by new data.</ToolTip>
      <Description>The application always gets the acquired buffers first-in first-out (oldest first). When a new data is acquired and there are no queued buffers, the new data will overwrite the oldest buffer in the output queue.</Description>
      <DisplayName>Oldest First Overwrite</DisplayName>
      <Value>1</Value>
    </EnumEntry>
    <EnumEntry Name="NewestOnly" NameSpace="Standard">
      <ToolTip>The application always gets the the newest acquired buffer.</ToolTip>
      <Description>The application always gets the the newest buffer. Whenever a new buffer is acquired, the previous not yet delivered one(s) are discared and internally requeued.</Description>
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
    <Description>Size of the expected data in bytes. Note that this feature "overwrites" the PayloadSize of the remote device, see corresponding sections of the GenICam GenTL standard</Description>
    <DisplayName>Payload Size</DisplayName>
    <Visibility>Expert</Visibility>
    <pIsAvailable>ModifiesPayload_Val</pIsAvailable>
    <pValue>PayloadSize_Val</pValue>
    <Unit>Byte</Unit>
  </Integer>
  <Integer Name="StreamThreadSchedulingPolicy" NameSpace="Custom">
    <ToolTip>Scheduling policy of the stream handling thread.</ToolTip>
    <Description>Scheduling policy of the stream handling thread. Expressed as pure number expressing the scheduling policy on given system.</Description>
    <DisplayName>Stream Thread Scheduling Policy</DisplayName>
    <Visibility>Guru</Visibility>
    <pIsImplemented>StreamThreadSchedulingPolicy_Impl</pIsImplemented>
    <Streamable>Yes</Streamable>
    <pValue>StreamThreadSchedulingPolicy_Val</pValue>
    <Representation>PureNumber</Representation>
  </Integer>
  <Integer Name="StreamThreadPriority" NameSpace="Custom">
    <ToolTip>Priority of the stream handling thread.</ToolTip>
    <Description>Priority of the stream handling thread. Expressed as pure number expressing the priority on given system.</Description>
    <DisplayName>Stream Thread Priority</DisplayName>
    <Visibility>Guru</Visibility>
    <Streamable>Yes</Streamable>
    <pValue>StreamThreadPriority_Val</pValue>
    <Representation>PureNumber</Representation>
  </Integer>
  <Command Name="StreamThreadApplyPriority" NameSpace="Custom">
    <ToolTip>Applies thread priority parameter(s).</ToolTip>
    <Description>Applies thread priority parameter(s) and triggers re-read of the actual values.</Description>
    <DisplayName>Stream Thread Apply Priority</DisplayName>
    <Visibility>Guru</Visibility>
    <pValue>StreamThreadApplyPriority_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <Integer Name="StreamAuxiliaryBufferCount" NameSpace="Custom">
    <ToolTip>Number of auxiliary buffers the acquisition engine will allocate to keep the stream going when not enough user buffers is available.</ToolTip>
    <Description>Number of auxiliary buffers the acquisition engine will allocate to keep the stream going when no user buffers are available.</Description>
    <DisplayName>Stream Auxiliary Buffer Count</DisplayName>
    <Visibility>Guru</Visibility>
    <pIsLocked>StreamAcquisitionActive_Val</pIsLocked>
    <Streamable>Yes</Streamable>
    <pValue>StreamAuxiliaryBufferCount_Val</pValue>
    <Min>0</Min>
    <Max>20</Max>
  </Integer>
  <Command Name="DeviceFeaturePersistenceStart" NameSpace="Standard">
    <Visibility>Invisible</Visibility>
    <pValue>DeviceFeaturePersistenceStart_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <Command Name="DeviceFeaturePersistenceEnd" NameSpace="Standard">
    <Visibility>Invisible</Visibility>
    <pValue>DeviceFeaturePersistenceEnd_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <Command Name="DeviceRegistersStreamingStart" NameSpace="Standard">
    <Visibility>Invisible</Visibility>
    <pValue>DeviceRegistersStreamingStart_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
  <Command Name="DeviceRegistersStreamingEnd" NameSpace="Standard">
    <Visibility>Invisible</Visibility>
    <pValue>DeviceRegistersStreamingEnd_Val</pValue>
    <CommandValue>1</CommandValue>
  </Command>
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
  <IntReg Name="StreamThreadSchedulingPolicy_Impl">
    <Visibility>Invisible</Visibility>
    <Address>0x20000000</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>StreamPort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="StreamThreadSchedulingPolicy_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x20000004</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>StreamPort</pPort>
    <pInvalidator>StreamThreadApplyPriority_Val</pInvalidator>
    <Sign>Signed</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="StreamThreadPriority_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x20000008</Address>
    <Length>4</Length>
    <AccessMode>RW</AccessMode>
    <pPort>StreamPort</pPort>
    <pInvalidator>StreamThreadApplyPriority_Val</pInvalidator>
    <Sign>Signed</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="StreamThreadApplyPriority_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x2000000C</Address>
    <Length>4</Length>
    <AccessMode>WO</AccessMode>
    <pPort>StreamPort</pPort>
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
  <IntReg Name="DeviceFeaturePersistenceStart_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0E000000</Address>
    <Length>4</Length>
    <AccessMode>WO</AccessMode>
    <pPort>StreamPort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceFeaturePersistenceEnd_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0E000004</Address>
    <Length>4</Length>
    <AccessMode>WO</AccessMode>
    <pPort>StreamPort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceRegistersStreamingStart_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0E000008</Address>
    <Length>4</Length>
    <AccessMode>WO</AccessMode>
    <pPort>StreamPort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="DeviceRegistersStreamingEnd_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0E00000C</Address>
    <Length>4</Length>
    <AccessMode>WO</AccessMode>
    <pPort>StreamPort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <IntReg Name="MagicReadZero_Val">
    <Visibility>Invisible</Visibility>
    <Address>0x0F000000</Address>
    <Length>4</Length>
    <AccessMode>RO</AccessMode>
    <pPort>StreamPort</pPort>
    <Sign>Unsigned</Sign>
    <Endianess>LittleEndian</Endianess>
  </IntReg>
  <Port Name="StreamPort" NameSpace="Standard">
    <ToolTip>The GenICam port through which the Data Stream module is accessed.</ToolTip>
    <Description>The GenICam port through which the Data Stream module is accessed.</Description>
    <Visibility>Invisible</Visibility>
  </Port>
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
